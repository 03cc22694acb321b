/*
 * Turns a text key into the line the player sees. text_for finds the key's row through find_text
 * and returns a copy of the column for the wanted language; fill takes such a pattern and puts
 * values into its placeholders, using as_whole for "%d" and as_text for "%s". Arguments are
 * matched by position alone, so the English and Russian texts of a row must hold their
 * placeholders in the same order. The table is constant, and the only other shared state is the
 * key index, built on the first lookup.
 */
#include "game/text.h"

#include <cstdio>
#include <string>
#include <unordered_map>

namespace game {

// English first, then Russian.
const std::array<TextRow, TEXT_COUNT> TEXT = {{
    {"title", "TARVOLINE", "ТАРВОЛИНА"},
    {"subtitle", "The mice are coming for the cheese. Grab the slipper!",
     "Мыши идут за сыром. Хватай тапок!"},
    {"play", "PLAY", "ИГРАТЬ"},
    {"how", "Tap or click to slam the slipper. Squash several mice at once for a combo.",
     "Кликни или коснись, чтобы шлёпнуть тапком. Прихлопни несколько мышей разом — получишь "
     "комбо."},
    {"best", "Best: %d  ·  wave %d", "Рекорд: %d  ·  волна %d"},
    {"wave", "Wave %d", "Волна %d"},
    {"wave_big", "WAVE %d", "ВОЛНА %d"},
    {"boss_wave", "The King Rat is coming!", "Идёт Крысиный Король!"},
    {"cleared", "Wave cleared!", "Волна отбита!"},
    {"bonus", "Cheese bonus +%d", "Бонус за сыр +%d"},
    {"mice_left", "mice: %d", "мышей: %d"},
    {"score", "Score", "Очки"},
    {"pick", "Pick an upgrade", "Выбери улучшение"},
    {"over", "The mice ate the cheese!", "Мыши съели сыр!"},
    {"over_score", "Score: %d", "Очки: %d"},
    {"over_wave", "You held out until wave %d", "Ты продержался до волны %d"},
    {"new_best", "New record!", "Новый рекорд!"},
    {"retry", "PLAY AGAIN", "ЕЩЁ РАЗ"},
    {"menu", "MENU", "МЕНЮ"},
    {"resume", "RESUME", "ДАЛЬШЕ"},
    {"paused", "Paused", "Пауза"},
    {"sound", "Sound: %s", "Звук: %s"},
    {"music", "Music: %s", "Музыка: %s"},
    {"on", "on", "вкл"},
    {"off", "off", "выкл"},
    {"lang", "Русский", "English"},
    {"double", "Double squash!", "Двойной шлепок!"},
    {"triple", "Triple squash!", "Тройной шлепок!"},
    {"mega", "MEGA SQUASH!", "МЕГАШЛЕПОК!"},
    {"helmet_off", "Clang!", "Дзынь!"},
    {"snap", "Snap!", "Щёлк!"},
    {"first_hint", "Tap the mice!", "Шлёпай мышей!"},
    {"up_big", "Big slipper", "Большой тапок"},
    {"up_big_d", "The slipper hits a 20% wider area", "Тапок бьёт на 20% шире"},
    {"up_quick", "Quick hand", "Быстрая рука"},
    {"up_quick_d", "Slam 20% more often", "Шлёпай на 20% чаще"},
    {"up_fresh", "Fresh cheese", "Свежий сыр"},
    {"up_fresh_d", "Restore 35 cheese and close the bites", "Верни сыру 35 единиц и заделай дырки"},
    {"up_trap", "Mousetrap", "Мышеловка"},
    {"up_trap_d", "A trap on the table catches mice by itself",
     "Мышеловка на столе сама ловит мышей"},
    {"up_shock", "Shockwave", "Ударная волна"},
    {"up_shock_d", "Every slam stuns mice around it", "Каждый удар оглушает мышей вокруг"},
    {"level", "level %d", "уровень %d"},
    {"continue", "CONTINUE", "ПРОДОЛЖИТЬ"},
    {"continue_wave", "wave %d · %d points", "волна %d · %d очков"},
    {"new_game", "New game", "Новая игра"},
    {"new_game_q", "Start over? The current run (wave %d) will be lost.",
     "Начать заново? Текущая игра (волна %d) пропадёт."},
    {"yes_new", "START OVER", "НАЧАТЬ ЗАНОВО"},
    {"cancel", "Cancel", "Отмена"},
    {"leaders", "Leaderboard", "Таблица лидеров"},
    {"achievements", "Achievements", "Достижения"},
    {"today", "Today", "Сегодня"},
    {"week", "Week", "Неделя"},
    {"all_time", "All time", "За всё время"},
    {"loading", "Loading…", "Загрузка…"},
    {"offline", "No connection to the server", "Нет связи с сервером"},
    {"no_scores", "No scores yet. Be the first!", "Рекордов пока нет. Будь первым!"},
    {"players", "players: %d", "игроков: %d"},
    {"your_name", "Your name", "Твоё имя"},
    {"change", "Change", "Сменить"},
    {"save", "SAVE", "СОХРАНИТЬ"},
    {"name_taken", "That name is taken", "Это имя уже занято"},
    {"name_invalid", "2–18 letters, digits, spaces", "2–18 букв, цифр, пробелов"},
    {"back", "BACK", "НАЗАД"},
    {"wave_short", "wave %d", "волна %d"},
    {"ach_unlocked", "Achievement unlocked!", "Достижение получено!"},
    {"of_players", "%s%% of players", "у %s%% игроков"},
    {"ach_count", "%d of %d", "%d из %d"},
    {"revive_ad", "WATCH AN AD — GET THE CHEESE BACK", "ПОСМОТРИ РЕКЛАМУ — ВЕРНИ СЫР"},
    {"revive_free", "GET THE CHEESE BACK", "ВЕРНУТЬ СЫР"},
    {"revive_hint", "A fresh wedge, and you go on from wave %d with your score",
     "Новый кусок сыра — и дальше с волны %d с теми же очками"},
    {"revive_wait", "Loading the ad…", "Загружаем рекламу…"},
    {"rank_line", "Today #%d · all time #%d", "Сегодня №%d · за всё время №%d"},
    {"motion", "Camera: %s", "Камера: %s"},
    {"motion_on", "moving", "плавает"},
    {"motion_off", "still", "стоит"},
    {"cheese_back", "The cheese is back!", "Сыр вернулся!"},
    {"ach_first_squash", "First squash", "Первый шлепок"},
    {"achd_first_squash", "Squash your first mouse", "Раздави первую мышь"},
    {"ach_double", "Two for one", "Двух одним махом"},
    {"achd_double", "Squash 2 mice with one slam", "Раздави 2 мыши одним ударом"},
    {"ach_triple", "Hat trick", "Хет-трик"},
    {"achd_triple", "Squash 3 mice with one slam", "Раздави 3 мыши одним ударом"},
    {"ach_mega", "MEGA squash", "МЕГАшлепок"},
    {"achd_mega", "Squash 4 mice with one slam", "Раздави 4 мыши одним ударом"},
    {"ach_penta", "Mouse pancake", "Мышиный блин"},
    {"achd_penta", "Squash 5 mice with one slam", "Раздави 5 мышей одним ударом"},
    {"ach_clang", "Hard hat zone", "Осторожно, каска!"},
    {"achd_clang", "Knock a helmet off a mouse", "Сбей с мыши каску"},
    {"ach_king", "Down with the King", "Долой короля"},
    {"achd_king", "Defeat the King Rat", "Победи Крысиного Короля"},
    {"ach_kings5", "Kingslayer", "Цареубийца"},
    {"achd_kings5", "Defeat 5 King Rats", "Победи 5 Крысиных Королей"},
    {"ach_wave5", "Warming up", "Разминка"},
    {"achd_wave5", "Reach wave 5", "Дойди до волны 5"},
    {"ach_wave10", "Cheese keeper", "Хранитель сыра"},
    {"achd_wave10", "Reach wave 10", "Дойди до волны 10"},
    {"ach_wave20", "Iron slipper", "Железный тапок"},
    {"achd_wave20", "Reach wave 20", "Дойди до волны 20"},
    {"ach_wave30", "Legend of the kitchen", "Легенда кухни"},
    {"achd_wave30", "Reach wave 30", "Дойди до волны 30"},
    {"ach_wave50", "Eternal Maasdam", "Вечный маасдам"},
    {"achd_wave50", "Reach wave 50", "Дойди до волны 50"},
    {"ach_untouched", "Not a crumb", "Ни крошки"},
    {"achd_untouched", "Clear a wave from wave 3 on without losing any cheese",
     "Отбей волну, начиная с 3-й, не отдав ни крошки сыра"},
    {"ach_boss_clean", "The King goes hungry", "Король уйдёт голодным"},
    {"achd_boss_clean", "Clear a King Rat wave without losing any cheese",
     "Отбей волну Крысиного Короля, не отдав ни крошки сыра"},
    {"ach_last_crumb", "By a whisker", "На волоске"},
    {"achd_last_crumb", "Clear a wave with less than 5% of the cheese left",
     "Отбей волну, когда сыра осталось меньше 5%"},
    {"ach_score10k", "10 000 points", "10 000 очков"},
    {"achd_score10k", "Score 10 000 in one game", "Набери 10 000 очков за одну игру"},
    {"ach_score50k", "50 000 points", "50 000 очков"},
    {"achd_score50k", "Score 50 000 in one game", "Набери 50 000 очков за одну игру"},
    {"ach_score250k", "Quarter million", "Четверть миллиона"},
    {"achd_score250k", "Score 250 000 in one game", "Набери 250 000 очков за одну игру"},
    {"ach_mice100", "Pest control", "Гроза мышей"},
    {"achd_mice100", "Squash 100 mice", "Раздави 100 мышей"},
    {"ach_mice1000", "Exterminator", "Истребитель"},
    {"achd_mice1000", "Squash 1 000 mice", "Раздави 1 000 мышей"},
    {"ach_mice10000", "Pied Piper", "Крысолов"},
    {"achd_mice10000", "Squash 10 000 mice", "Раздави 10 000 мышей"},
    {"ach_trapper", "Snap happy", "Щёлк — и готово"},
    {"achd_trapper", "Catch 10 mice in mousetraps", "Поймай 10 мышей в мышеловки"},
    {"ach_trap_house", "Trap house", "Дом-ловушка"},
    {"achd_trap_house", "Have 5 mousetraps on the table", "Расставь на столе 5 мышеловок"},
    {"ach_fully_loaded", "Fully loaded", "Во всеоружии"},
    {"achd_fully_loaded", "Max out the Big slipper or the Quick hand",
     "Прокачай до предела Большой тапок или Быструю руку"},
    {"ach_second_wind", "Second helping", "Добавка"},
    {"achd_second_wind", "Get the cheese back after the mice ate it",
     "Верни сыр после того, как его съели мыши"},
    {"ach_whiff", "Whoosh!", "Вжух!"},
    {"achd_whiff", "Miss 10 slams in a row", "Промахнись 10 раз подряд"},
    {"ach_china_shop", "Bull in a china shop", "Слон в посудной лавке"},
    {"achd_china_shop", "Slam the crockery 25 times", "Ударь по посуде 25 раз"},
    {"ach_cheese_slap", "Not the cheese!", "Только не сыр!"},
    {"achd_cheese_slap", "Slam the cheese itself 25 times", "Ударь по самому сыру 25 раз"},
    {"ach_midnight", "Midnight snack", "Полуночный перекус"},
    {"achd_midnight", "Guard the cheese between midnight and 4 am",
     "Охраняй сыр с полуночи до 4 утра"},
    {"ach_top10", "Top ten", "Первая десятка"},
    {"achd_top10", "Get into the top 10 of a leaderboard", "Попади в топ-10 таблицы лидеров"},
    {"credits",
     "Made with our own engine on GLFW, libepoxy, tinygltf, stb, OpenAL Soft, libvorbis, "
     "libmpg123, libcurl and nlohmann/json, models from our own generator · Sound effects "
     "synthesised by us, public domain · Music generated by our own sequencer",
     "Сделано на нашем движке (GLFW, libepoxy, tinygltf, stb, OpenAL Soft, libvorbis, libmpg123, "
     "libcurl, nlohmann/json), модели — из нашего генератора · Звуки синтезированы нами, "
     "общественное достояние · Музыку сочинил наш секвенсор"},
    {"save_failed", "Progress cannot be saved: %s", "Прогресс не сохраняется: %s"},
    {"save_err_full", "the disk is full", "диск заполнен"},
    {"save_err_readonly", "the folder is read-only", "папка только для чтения"},
    {"save_err_in_the_way", "a file stands where its folder should be",
     "на месте папки лежит файл"},
    {"save_err_link", "the profile is a broken link", "файл профиля — битая ссылка"},
    {"save_err_other", "the disk refused to write", "диск не принял запись"},
    {"read_only", "The game is open twice: progress is saved only in the other window",
     "Игра открыта дважды: прогресс сохраняется только в другом окне"},
}};

// The result points into TEXT itself, so it stays valid for the whole run and the caller must not
// free it. Keys match byte for byte: "wave" and "wave_big" are different rows, and "Wave" finds
// none.
const TextRow* find_text(std::string_view key) {
  // Built by the first call and kept. The language runs this initialisation once even when several
  // threads arrive together, and later calls only read the map. Its keys are views of string
  // literals, which outlive it, so no key is copied.
  static const auto index = [] {
    std::unordered_map<std::string_view, const TextRow*> m;
    // emplace leaves an existing entry alone, so of two rows with one key the earlier wins and the
    // later cannot be found. Each row needs a non-null key, since a string_view cannot be made
    // from a null pointer; a TEXT_COUNT larger than the number of rows would leave such rows at
    // the end.
    for (const TextRow& row : TEXT) m.emplace(row.key, &row);
    return m;
  }();
  auto it = index.find(key);
  return it == index.end() ? nullptr : it->second;
}

// Only the exact "ru" picks Russian; "RU" or "ru-RU" gives English. The text is returned as a
// copy, so neither view has to outlive the call.
std::string text_for(std::string_view key, std::string_view lang) {
  const TextRow* row = find_text(key);
  // A mistyped key shows up on the screen as the key itself, which makes it easy to spot and
  // spares callers a null check.
  if (!row) return std::string(key);
  return lang == "ru" ? row->ru : row->en;
}

namespace {

// The longest value, -9223372036854775808, takes 20 characters and a terminator, so 32 bytes
// cannot be cut short. The cast makes the argument match "%lld" on platforms where int64_t is a
// plain long.
std::string int_text(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  return buf;
}

// A real as the shortest text that reads back the same ("12.5", not "12.500000").
std::string real_text(double v) {
  char buf[64];
  // "%g" drops trailing zeros and turns to an exponent once the number needs more than 15 digits
  // before the point: 12.50 gives "12.5" and 1e18 gives "1e+18". An infinity comes out as "inf".
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// The kind tells which one of the argument's fields was set; the others hold their defaults and
// must not be read. A text argument is only a view, so its characters must live until this copy is
// made.
std::string as_text(const FillArg& a) {
  switch (a.kind) {
    case FillArg::INT:
      return int_text(a.i);
    case FillArg::REAL:
      return real_text(a.r);
    case FillArg::TEXT:
      return std::string(a.s);
  }
  // The switch has no default, which lets a compiler warn when a new kind is added without a case;
  // control gets here only for a value outside the enum.
  return {};
}

// A real given for "%d" shows its whole part, as a cast would; a text shows as it stands.
std::string as_whole(const FillArg& a) {
  if (a.kind == FillArg::REAL) {
    // Only NaN differs from itself. It has to leave before the cast below, because converting it
    // to an integer is undefined.
    if (a.r != a.r) return "nan";
    // The bound sits just under the int64_t limit of about 9.223e18, beyond which the cast is
    // undefined. Larger values and both infinities are written as reals instead, so 1e19 shows as
    // "1e+19".
    if (a.r >= 9.2e18 || a.r <= -9.2e18) return real_text(a.r);
    // The cast cuts toward zero and does not round: 3.9 gives "3" and -3.9 gives "-3".
    return int_text(static_cast<int64_t>(a.r));
  }
  return as_text(a);
}

}  // namespace

// Copies the pattern byte by byte and swaps each placeholder for the next argument: "wave %d · %d
// points" with 4 and 250 becomes "wave 4 · 250 points". Working on bytes is fine for Russian,
// since in UTF-8 a '%' byte is never part of a longer character. Inserted text goes straight to
// the output and is not scanned again, so a "%d" inside an argument stays literal.
std::string fill(std::string_view pattern, std::initializer_list<FillArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // Looks one byte ahead; at the last byte the zero stands for "nothing follows", so a '%' that
    // ends the pattern is kept as plain text and the read stays in bounds.
    char spec = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // A '%' counts only right before d, s or another '%'. In "5% of the cheese" a space follows
    // it, so it is copied as it is and uses up no argument.
    if (c != '%' || (spec != 'd' && spec != 's' && spec != '%')) {
      out += c;
      continue;
    }
    // Steps over the letter after '%', which would otherwise be copied as ordinary text on the
    // next turn.
    ++i;
    // An escaped percent sign takes no argument, so it must be handled before the check for
    // missing ones: "%s%% of players" with "12.5" gives "12.5% of players".
    if (spec == '%') {
      out += '%';
    } else if (next == args.end()) {
      // With the arguments used up, both bytes go back in, since the index has already moved past
      // them. The scan continues, so later "%%" pairs still shrink to one sign.
      out += '%';
      out += spec;
    } else {
      // The letter decides only how a real is shown: 7.8 gives "7" for "%d" and "7.8" for "%s".
      // Whole numbers and texts look the same under both.
      out += spec == 'd' ? as_whole(*next) : as_text(*next);
      ++next;
    }
  }
  return out;
}

}  // namespace game
