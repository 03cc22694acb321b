// The page's query as the program's command line: "?autotest&lang=ru" gives "--autotest",
// "--lang=ru", in order, percent-decoded ("+" is a space). Parts with an empty name (a bare "=",
// "&&") and parts that do not decode ("%ZZ") are dropped; the game's own parser does the rest.
function tarvolineQueryArguments(query) {
  var out = [];
  String(query || '').replace(/^\?/, '').split('&').forEach(function (part) {
    if (!part) return;
    var eq = part.indexOf('=');
    var name, value = null;
    try {
      name = decodeURIComponent((eq < 0 ? part : part.slice(0, eq)).replace(/\+/g, ' '));
      if (eq >= 0) value = decodeURIComponent(part.slice(eq + 1).replace(/\+/g, ' '));
    } catch (e) {
      return;
    }
    if (!name) return;
    out.push(value === null ? '--' + name : '--' + name + '=' + value);
  });
  return out;
}
if (typeof module !== 'undefined') module.exports = tarvolineQueryArguments;
