// The page's text entry for the game's text fields: while a field has the game's focus, a
// visually hidden <input> over it holds the page's focus, so a phone brings up its keyboard and
// input methods compose into it. The input keeps a copy of the field's text: each change of it
// (typing, composing, deleting, moving the caret) is handed to the program, which takes the
// difference into the field (the field's own length limit holds) and hands the field's text
// back, so the copy never drifts. Enter and Escape typed there reach the program as those keys.
//
// One path for keys at a time, on every device: a key press aimed at the input never reaches
// GLFW's window listeners (install() registers ahead of them and stops it), and GLFW types only
// while the input does not hold the focus. So no character is typed twice, and a desktop
// browser's input methods work too.
//
// A browser raises its on-screen keyboard only for a focus given while the player acts; the
// page's touch handler calls afterTap() from touchend, so a tap on the field always does.
window.tarvolineTextEntry = (function () {
  'use strict';
  var input = null, canvas = null;
  var active = false;     // the game wants text
  var composing = false;  // an input method is composing into the input
  var rect = { x: 0, y: 0, w: 0, h: 0 };

  function program(name) {
    return window.Module && typeof Module[name] === 'function' ? Module[name] : null;
  }
  // Carets: the program counts characters (code points), the input UTF-16 units.
  function charactersBefore(text, units) { return Array.from(text.slice(0, units)).length; }
  function unitsBefore(text, characters) {
    return Array.from(text).slice(0, characters).join('').length;
  }

  function changed() {
    var f = program('_eng_web_text_entry_changed');
    if (active && f) f();
  }
  function key(which) {
    var f = program('_eng_web_text_entry_key');
    if (f) f(which);
  }

  function focusInput() { input.focus({ preventScroll: true }); }
  function blurInput() {
    if (document.activeElement !== input) return false;
    input.blur();
    return true;
  }

  // Inside the field's rectangle, at its lower left: an input method's candidates open just
  // below the field, and the input is on screen wherever the field is, so nothing scrolls to it.
  function place() {
    var x = Math.min(Math.max(rect.x, 0), Math.max(0, window.innerWidth - 1));
    var y = Math.min(Math.max(rect.y + rect.h - 1, 0), Math.max(0, window.innerHeight - 1));
    input.style.left = x + 'px';
    input.style.top = y + 'px';
  }

  // Key presses aimed at the input: kept from GLFW (releases pass, so GLFW never holds a key
  // it saw go down); Enter confirms and Escape cancels through the program; Tab does not move
  // the page's focus. Function keys pass (the game may use them).
  function onKey(e) {
    if (e.target !== input || /^F\d+$/.test(e.key)) return;
    e.stopImmediatePropagation();
    if (e.type !== 'keydown' || e.isComposing || e.keyCode === 229) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      if (!e.repeat) key(1);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      key(2);
    } else if (e.key === 'Tab') {
      e.preventDefault();
    }
  }

  function install(gameCanvas) {
    canvas = gameCanvas;
    input = document.createElement('input');
    input.type = 'text';
    input.id = 'text-entry';
    input.tabIndex = -1;
    var attributes = { autocomplete: 'off', autocapitalize: 'off', autocorrect: 'off',
                       spellcheck: 'false', enterkeyhint: 'done', 'aria-label': 'text' };
    for (var name in attributes) input.setAttribute(name, attributes[name]);
    // 16 px: iOS zooms to a focused input with smaller text.
    input.style.cssText = 'position: fixed; left: 0; top: 0; width: 1px; height: 1px; margin: 0;' +
        ' padding: 0; border: 0; outline: none; opacity: 0; background: transparent;' +
        ' color: transparent; caret-color: transparent; font-size: 16px; pointer-events: none;' +
        ' touch-action: none; z-index: 1;';
    document.body.appendChild(input);

    // Composing text shows in the field as it is composed.
    input.addEventListener('input', changed);
    input.addEventListener('compositionstart', function () { composing = true; });
    input.addEventListener('compositionend', function () { composing = false; changed(); });
    // A keyboard that sends Enter as a line break instead of a key.
    input.addEventListener('beforeinput', function (e) {
      if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
        e.preventDefault();
        key(1);
      }
    });
    document.addEventListener('selectionchange', function () {
      if (document.activeElement === input && !composing) changed();
    });
    input.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    ['keydown', 'keypress'].forEach(function (type) {
      window.addEventListener(type, onKey, true);
    });
  }

  // The field wants text, or its place, text or caret changed.
  function show(x, y, w, h, text, caret) {
    rect = { x: x, y: y, w: w, h: h };
    place();
    if (input.value !== text) input.value = text;
    if (!composing) {
      var at = unitsBefore(text, caret);
      if (input.selectionStart !== at || input.selectionEnd !== at) input.setSelectionRange(at, at);
    }
    active = true;
    if (document.activeElement !== input) focusInput();
  }

  // No field wants text: the keyboard goes and the canvas takes the keys again.
  function hide() {
    if (!active) return;
    active = false;
    composing = false;
    if (blurInput()) canvas.focus({ preventScroll: true });
    input.value = '';
  }

  // Called at the end of a tap (the browser counts it as the player acting): a field that still
  // wants text gets the input focused now, taken from it first if it had it, which raises the
  // keyboard again after the player put it away.
  function afterTap() {
    if (!active) return;
    blurInput();
    focusInput();
  }

  return {
    install: install,
    show: show,
    hide: hide,
    afterTap: afterTap,
    active: function () { return active; },
    value: function () { return input ? input.value : ''; },
    caret: function () {
      if (!input) return 0;
      var at = input.selectionEnd === null ? input.value.length : input.selectionEnd;
      return charactersBefore(input.value, at);
    },
    element: function () { return input; }
  };
})();
