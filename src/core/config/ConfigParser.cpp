/*
 * Turns mosaro.conf text into a MosaroConfig. Each parse call runs a fresh Reader over the text
 * once. For each line, the Reader strips the comment with stripComment and trims what is left. It
 * then keeps a stack of open section names and sends each "key = value" either to a line-command
 * handler (bind family, unbind, windowrule) or to the handler for the innermost open section. A
 * line that cannot be used becomes a ConfigWarning with its 1-based line number, and the rest
 * still applies. The static readers (number, boolean, unquote, list, modifiers) are shared by the
 * handlers, and readsUnquoted must agree with which handlers call unquote.
 */
#include "core/config/ConfigParser.hpp"

#include <algorithm>

#include "core/dispatch/CommandParser.hpp"
#include "core/keys/KeyCodeTable.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/Numbers.hpp"
#include "core/support/Text.hpp"

namespace mosaro {

namespace {

// The length in bytes of the hexadecimal digit at `pos`, or 0 when there is none there.
// The full-width digits and letters (U+FF10…U+FF19, U+FF21…U+FF26, U+FF41…U+FF46) count too.
std::size_t hexDigitLength(std::string_view s, std::size_t pos) {
    // The ASCII digits and letters take one byte. The full-width forms are three UTF-8 bytes: lead
    // byte 0xEF, then 0xBC 0x90–0x99 or 0xBC 0xA1–0xA6, or 0xBD 0x81–0x86. The pos + 2 < size
    // check keeps both continuation bytes inside the string.
    const auto c = static_cast<unsigned char>(s[pos]);
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return 1;
    if (c == 0xEF && pos + 2 < s.size()) {
        const auto b1 = static_cast<unsigned char>(s[pos + 1]);
        const auto b2 = static_cast<unsigned char>(s[pos + 2]);
        if (b1 == 0xBC && ((b2 >= 0x90 && b2 <= 0x99) || (b2 >= 0xA1 && b2 <= 0xA6))) return 3;
        if (b1 == 0xBD && b2 >= 0x81 && b2 <= 0x86) return 3;
    }
    return 0;
}

// Splits at `separator` into at most `maxPieces` pieces; the last keeps further separators.
std::vector<std::string_view> splitMax(std::string_view s, char separator, std::size_t maxPieces) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Stops one piece early so the remainder becomes the last piece. For example,
    // splitMax("a,b,c,d", ',', 3) gives "a", "b", "c,d". An empty string, or maxPieces of 0 or 1,
    // gives one piece holding all of s. Pieces are not trimmed.
    while (pieces.size() + 1 < maxPieces) {
        const std::size_t comma = s.find(separator, start);
        if (comma == std::string_view::npos) break;
        pieces.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(s.substr(start));
    return pieces;
}

std::string lower(std::string_view s) { return text::lowercased(s); }

const std::string& layoutList() {
    // Built once, on the first call, from every LayoutKind token joined by ", ", and reused in
    // every "Unknown layout" warning after that.
    static const std::string list = [] {
        std::vector<std::string_view> tokens;
        for (const LayoutKind kind : allCases<LayoutKind>()) tokens.push_back(configToken(kind));
        return text::joined(tokens, ", ");
    }();
    return list;
}

// One pass over the lines: the configuration being built and the open sections.
class Reader {
public:
    // Starts from the defaults, so any setting the file never mentions, or gives an unreadable
    // value, keeps its default.
    MosaroConfig config = MosaroConfig::defaults();

    void warn(std::int64_t line, std::string_view raw, std::string message) {
        config.warnings.push_back(ConfigWarning{line, std::string(raw), std::move(message)});
    }

    void read(std::string_view source) {
        const std::vector<std::string> lines = text::splitLines(source);
        // Stack of open section names, innermost last; only the top one decides which handler
        // reads a setting.
        std::vector<std::string> open;
        std::int64_t n = 0;
        for (const std::string& raw : lines) {
            // n counts every line, blank and comment lines included, so warnings carry the 1-based
            // line number of the file.
            ++n;
            const std::string_view t = text::trimView(ConfigParser::stripComment(raw));
            if (t.empty()) continue;
            // A lone "}" closes the innermost section; one with nothing open is warned about and
            // otherwise ignored.
            if (t == "}") {
                if (open.empty()) {
                    warn(n, raw, "Unmatched '}'");
                } else {
                    open.pop_back();
                }
                continue;
            }
            // Any line whose content ends in "{" opens a section, even "key = x{". The editor
            // refuses values that would end up this way. The name is trimmed and lower-cased, so
            // "General {" opens "general".
            if (t.back() == '{') {
                open.push_back(lower(text::trimView(t.substr(0, t.size() - 1))));
                continue;
            }
            const std::size_t eq = t.find('=');
            if (eq == std::string_view::npos) {
                warn(n, raw, "Expected 'key = value'");
                continue;
            }
            // Only the key is lower-cased; the value keeps its case for handlers that store text.
            const std::string key = lower(text::trimView(t.substr(0, eq)));
            const std::string_view value = text::trimView(t.substr(eq + 1));
            // Line commands are checked before the section is looked at, so they work at top level
            // and inside any section.
            if (key == "unbind") {
                applyUnbind(value, n, raw);
            } else if (key == "bind" || key == "bindd" || key == "binde" || key == "bindm") {
                applyBind(value, key, n, raw);
            } else if (key == "windowrule" || key == "windowrulev2") {
                applyRule(value, n, raw);
            } else {
                applySetting(key, value, open.empty() ? std::string_view{} : std::string_view(open.back()), n, raw);
            }
        }
        // Only one warning covers all unclosed sections. It is placed on the last line, and its
        // raw text is the open names joined by " > ", e.g. "general > foo".
        if (!open.empty()) {
            std::string names;
            for (const std::string& name : open) {
                if (!names.empty()) names += " > ";
                names += name;
            }
            warn(n, names, "Unclosed section");
        }
    }

private:
    // A value the reader rejects leaves the field as it was, without a warning.
    static void setNumber(double& field, std::string_view value) {
        if (const auto v = ConfigParser::number(value)) field = *v;
    }
    static void setBoolean(bool& field, std::string_view value) {
        if (const auto v = ConfigParser::boolean(value)) field = *v;
    }

    void applySetting(const std::string& key, std::string_view value, std::string_view section, std::int64_t n,
                      std::string_view raw) {
        // A plain setting outside every section is always unknown, since only line commands work
        // at top level.
        if (section.empty()) {
            warn(n, raw, "Unknown top-level setting '" + key + "'.");
            return;
        }
        bool known = false;
        if (section == "general") {
            known = applyGeneral(key, value, n, raw);
        } else if (section == "dwindle") {
            known = applyDwindle(key, value);
        } else if (section == "master") {
            known = applyMaster(key, value, n, raw);
        } else if (section == "scrolling") {
            known = applyScrolling(key, value);
        } else if (section == "decoration") {
            known = applyDecoration(key, value);
        } else if (section == "animations") {
            known = applyAnimations(key, value);
        } else if (section == "input") {
            known = applyInput(key, value, n, raw);
        } else if (section == "keybinds") {
            known = applyKeybinds(key, value, n, raw);
        } else if (section == "displays") {
            // Every key is accepted here as a display name (already lower-cased); only the value
            // can be rejected.
            applyDisplay(key, value, n, raw);
            known = true;
        }
        // Handlers that warn about a bad value still return true, so a line never gets both a
        // value warning and an unknown-setting warning.
        if (!known) warn(n, raw, "Unknown setting '" + key + "' in " + std::string(section) + " { }.");
    }

    bool applyGeneral(const std::string& key, std::string_view value, std::int64_t n, std::string_view raw) {
        auto& g = config.general;
        if (key == "gaps_in") {
            setNumber(g.gapsIn, value);
        } else if (key == "gaps_out") {
            setNumber(g.gapsOut, value);
        } else if (key == "border_size") {
            setNumber(g.borderSize, value);
        } else if (key == "layout") {
            // Lower-cased but not unquoted, so layout = "dwindle" with quotes is refused. The
            // displays section does unquote.
            if (const auto kind = fromToken<LayoutKind>(lower(value))) {
                g.layout = *kind;
            } else {
                warn(n, raw, "Unknown layout '" + std::string(value) + "'. Use " + layoutList() + ".");
            }
        } else if (key == "master_ratio") {
            setNumber(config.master.ratio, value);
        } else if (key == "master_on_left") {
            setBoolean(config.master.onLeft, value);
        } else if (key == "workspace_count") {
            const auto count = numbers::parseInt64(value);
            // Only whole numbers from 1 to 20 are taken; "0" or "21" warns and keeps the previous
            // count.
            if (count && *count >= 1 && *count <= 20) {
                g.workspaceCount = *count;
            } else {
                warn(n, raw, "workspace_count must be between 1 and 20.");
            }
        } else if (key == "focus_follows_mouse") {
            setBoolean(g.focusFollowsMouse, value);
        } else if (key == "single_window_fullscreen") {
            setBoolean(g.singleWindowFullscreen, value);
        } else if (key == "remote_control") {
            setBoolean(g.remoteControlEnabled, value);
        } else if (key == "mcp_server") {
            setBoolean(g.mcpServerEnabled, value);
        } else if (key == "hide_strategy") {
            if (const auto strategy = fromToken<MosaroConfig::HideStrategy>(lower(value))) {
                g.hideStrategy = *strategy;
            } else {
                warn(n, raw, "hide_strategy must be 'offscreen' or 'minimize'.");
            }
        } else if (key == "ignore_apps") {
            // Replaces the whole list; a second ignore_apps line does not add to the first.
            g.ignoredApps = ConfigParser::list(value);
        } else if (key == "config_editor") {
            g.configEditor = ConfigParser::unquote(value);
        } else {
            return false;
        }
        return true;
    }

    bool applyDwindle(const std::string& key, std::string_view value) {
        if (key == "preserve_split") {
            setBoolean(config.dwindle.preserveSplit, value);
        } else if (key == "split_bias" || key == "split_width_multiplier") {
            // Two spellings write the same field; the later line wins.
            setNumber(config.dwindle.splitBias, value);
        } else {
            return false;
        }
        return true;
    }

    bool applyMaster(const std::string& key, std::string_view value, std::int64_t n, std::string_view raw) {
        auto& m = config.master;
        if (key == "new_status") {
            if (const auto status = fromToken<MasterNewStatus>(lower(ConfigParser::unquote(value)))) {
                m.newStatus = *status;
            } else {
                warn(n, raw, "new_status must be 'master', 'slave' or 'inherit'.");
            }
        } else if (key == "mfact" || key == "ratio") {
            setNumber(m.ratio, value);
        } else if (key == "orientation") {
            const std::string o = lower(ConfigParser::unquote(value));
            // left and top only flip onLeft. center and right instead change general.layout, so a
            // later layout line overrides them, and they override an earlier one.
            if (o == "left") {
                m.onLeft = true;
            } else if (o == "top") {
                m.onLeft = false;
            } else if (o == "center" || o == "centre") {
                config.general.layout = LayoutKind::centered;
            } else if (o == "right") {
                config.general.layout = LayoutKind::masterRight;
            } else {
                warn(n, raw, "orientation must be 'left', 'top', 'right' or 'center'.");
            }
        } else if (key == "always_center_master") {
            setBoolean(m.alwaysCenterMaster, value);
        } else if (key == "pinned" || key == "pin_master") {
            setBoolean(m.pinned, value);
        } else {
            return false;
        }
        return true;
    }

    bool applyScrolling(const std::string& key, std::string_view value) {
        if (key == "column_width" || key == "col_width") {
            setNumber(config.scrolling.columnWidth, value);
        } else if (key == "fullscreen_on_one_column") {
            setBoolean(config.scrolling.fullscreenOnOneColumn, value);
        } else {
            return false;
        }
        return true;
    }

    bool applyDecoration(const std::string& key, std::string_view value) {
        auto& d = config.decoration;
        // Colour texts are stored as written, without checks here. A "#rrggbb" value reaches this
        // point only because stripComment spares colour literals.
        if (key == "active_border_color") {
            d.activeBorderColor = std::string(value);
        } else if (key == "inactive_border_color") {
            d.inactiveBorderColor = std::string(value);
        } else if (key == "rounding") {
            setNumber(d.rounding, value);
        } else if (key == "show_focus_ring") {
            setBoolean(d.showFocusRing, value);
        } else if (key == "master_badge") {
            setBoolean(d.showMasterBadge, value);
        } else if (key == "master_badge_text") {
            d.masterBadgeText = ConfigParser::unquote(value);
        } else if (key == "master_badge_interactive") {
            setBoolean(d.interactiveMasterBadge, value);
        } else if (key == "newest_border_color") {
            d.newestBorderColor = std::string(value);
        } else {
            return false;
        }
        return true;
    }

    bool applyAnimations(const std::string& key, std::string_view value) {
        if (key == "enabled") {
            setBoolean(config.animations.enabled, value);
        } else if (key == "duration") {
            // A plain decimal: "0,2" is not read as 0.2 here.
            if (const auto v = numbers::parseFiniteDouble(value)) config.animations.duration = *v;
        } else {
            return false;
        }
        return true;
    }

    bool applyInput(const std::string& key, std::string_view value, std::int64_t n, std::string_view raw) {
        // Both keys use the same reader and differ only in the field written. Any
        // cmd/ctrl/alt/shift combination is accepted, and SUPER is not.
        if (key == "mod_key" || key == "mouse_mod_key") {
            if (const auto mods = ConfigParser::modifiers(value)) {
                (key == "mod_key" ? config.input.modKey : config.input.mouseModKey) = *mods;
            } else {
                warn(n, raw, key + " must be a combination of cmd, ctrl, alt and shift.");
            }
            return true;
        }
        return false;
    }

    bool applyKeybinds(const std::string& key, std::string_view value, std::int64_t n, std::string_view raw) {
        auto& k = config.keybinds;
        if (key == "profile") {
            if (const auto profile = fromToken<KeybindingProfileKind>(lower(value))) {
                k.profile = *profile;
            } else {
                warn(n, raw, "profile must be 'hyprland', 'omarchy' or 'custom'.");
            }
            return true;
        }
        // Maps each free-text command key to its field; a key not listed falls through as unknown.
        std::string* field = key == "terminal"       ? &k.terminal
                             : key == "browser"      ? &k.browser
                             : key == "file_manager" ? &k.fileManager
                             : key == "launcher"     ? &k.launcher
                             : key == "editor"       ? &k.editor
                             : key == "music"        ? &k.music
                                                     : nullptr;
        if (field == nullptr) return false;
        *field = ConfigParser::unquote(value);
        return true;
    }

    void applyDisplay(const std::string& key, std::string_view value, std::int64_t n, std::string_view raw) {
        if (const auto kind = fromToken<LayoutKind>(lower(ConfigParser::unquote(value)))) {
            config.displayLayouts[key] = *kind;
        } else {
            warn(n, raw,
                 "Unknown layout '" + std::string(value) + "' for display '" + key + "'. Use " + layoutList() + ".");
        }
    }

    void applyBind(std::string_view value, const std::string& key, std::int64_t n, std::string_view raw) {
        // Split into at most four pieces so the argument keeps its commas. For example, "SUPER, Q,
        // exec, foo, bar" gives "SUPER", " Q", " exec", " foo, bar".
        std::vector<std::string_view> pieces = splitMax(value, ',', 4);
        // Every bind keyword needs MODS, KEY and a dispatcher; bindd checks its extra
        // description field only after that.
        if (pieces.size() < 3) {
            warn(n, raw, "A bind needs at least MODS, KEY and a dispatcher.");
            return;
        }
        std::optional<std::string> note;
        if (key == "bindd") {
            // Split again with one more piece, because the description takes a slot. For example,
            // "SUPER, Q, Close it, killactive" yields note "Close it" after pieces[2] is erased,
            // leaving mods, key and dispatcher in the same positions as a plain bind.
            pieces = splitMax(value, ',', 5);
            if (pieces.size() < 4) {
                warn(n, raw, "bindd needs a description field.");
                return;
            }
            note = text::trim(pieces[2]);
            pieces.erase(pieces.begin() + 2);
        }
        const std::string mods = text::trim(pieces[0]);
        const std::string keyName = text::trim(pieces[1]);
        // The command is the rest of the line: the dispatcher up to the next comma, and the
        // argument after it with any further commas.
        const std::string_view dispatcher = pieces[2];
        const std::string_view argument = pieces.size() > 3 ? pieces[3] : std::string_view{};
        // The dispatcher and argument are handed over untrimmed here. Checks run command first,
        // then key, then modifiers, and only the first failure is warned about.
        auto command = CommandParser::parse(dispatcher, argument);
        if (!command) {
            warn(n, raw, command.error().description());
            return;
        }
        if (!KeyCodeTable::code(keyName)) {
            warn(n, raw, "Unknown key '" + keyName + "'.");
            return;
        }
        // Only the words are checked here; SUPER is resolved when the chord table is built.
        if (const auto parsed = KeyModifiers::parse(mods, KeyModifiers::none); !parsed) {
            warn(n, raw, parsed.error().description());
            return;
        }
        // Modifiers and key are kept as the trimmed text from the file, not as parsed values.
        config.userBindings.push_back(KeybindingSpec{mods, keyName, std::move(*command),
                                                     KeybindingSpec::Origin::userConfig, std::move(note)});
    }

    void applyUnbind(std::string_view value, std::int64_t n, std::string_view raw) {
        // Only two pieces, so "SUPER, Q, x" gives the key "Q, x". The key lookup then fails, and
        // that warns. The modifier text is stored without being checked.
        const std::vector<std::string_view> pieces = splitMax(value, ',', 2);
        if (pieces.size() == 2) {
            std::string key = text::trim(pieces[1]);
            if (KeyCodeTable::code(key)) {
                config.unbound.push_back(UnboundKey{text::trim(pieces[0]), std::move(key)});
                return;
            }
        }
        warn(n, raw, "An unbind needs 'MODS, KEY'.");
    }

    void applyRule(std::string_view value, std::int64_t n, std::string_view raw) {
        // Up to three pieces: action, app pattern, and an argument that keeps any further commas.
        // A line with no comma has one piece and is refused before the action is looked up.
        const std::vector<std::string_view> pieces = splitMax(value, ',', 3);
        const auto action = pieces.size() >= 2
                                ? fromToken<MosaroConfig::WindowRule::Action>(lower(text::trimView(pieces[0])))
                                : std::nullopt;
        if (!action) {
            warn(n, raw, "A windowrule needs 'action, appPattern'.");
            return;
        }
        std::optional<std::string> argument;
        if (pieces.size() > 2) argument = text::trim(pieces[2]);
        // The app pattern is unquoted; the argument is only trimmed.
        config.rules.push_back(MosaroConfig::WindowRule{*action, ConfigParser::unquote(pieces[1]), std::move(argument)});
    }
};

}  // namespace

MosaroConfig ConfigParser::parse(std::string_view source) const {
    // A new Reader each call, so parse keeps no state between calls and can stay const.
    Reader reader;
    reader.read(source);
    return std::move(reader.config);
}

std::expected<MosaroConfig, std::string> ConfigParser::parseContentsOf(const std::filesystem::path& file) const {
    auto contents = fileio::readFile(file);
    if (!contents) return std::unexpected(contents.error());
    // The UTF-8 check runs before parsing, so an invalid file yields no config and no per-line
    // warnings, only this reason.
    if (!text::isValidUtf8(*contents)) return std::unexpected(std::string("The file is not valid UTF-8 text."));
    return parse(std::string_view(*contents));
}

// Counts digits, not bytes. A full-width digit moves pos by 3 but counts once toward the 3, 4, 6
// or 8 required.
std::optional<std::size_t> ConfigParser::hexColourEnd(std::size_t hashIndex, std::string_view line) {
    std::size_t pos = hashIndex + 1;
    int digits = 0;
    while (pos < line.size()) {
        const std::size_t length = hexDigitLength(line, pos);
        if (length == 0) break;
        pos += length;
        ++digits;
    }
    // For example, "#ff00ff " has 6 digits followed by a blank, so the result is the index of that
    // blank. "#ff00ffg" and "#abcde" fail and so start a comment.
    if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return std::nullopt;
    if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') return std::nullopt;
    return pos;
}

std::string_view ConfigParser::stripComment(std::string_view line) {
    std::size_t from = 0;
    while (true) {
        // After a colour literal the search resumes at its end. In "color = #ff0000 # red" the
        // first "#" is spared, and the line is cut before the second one.
        const std::size_t hash = line.find('#', from);
        if (hash == std::string_view::npos) return line;
        const auto colourEnd = hexColourEnd(hash, line);
        if (!colourEnd) return line.substr(0, hash);
        from = *colourEnd;
    }
}

std::optional<double> ConfigParser::number(std::string_view value) {
    std::string decimal(value);
    // Every comma becomes a point, so "1,5" reads 1.5 and "1,000" reads 1.0, not a thousand.
    std::replace(decimal.begin(), decimal.end(), ',', '.');
    return numbers::parseFiniteDouble(decimal);
}

std::optional<bool> ConfigParser::boolean(std::string_view value) {
    // Matching ignores case. A quoted "true" still fails, because quotes are not removed.
    const std::string v = lower(value);
    if (v == "true" || v == "yes" || v == "on" || v == "1") return true;
    if (v == "false" || v == "no" || v == "off" || v == "0") return false;
    return std::nullopt;
}

std::string ConfigParser::unquote(std::string_view value) {
    const std::string_view t = text::trimView(value);
    // At least two characters, with the same quote at both ends. `""` gives an empty string, a
    // lone `"` stays, `"a'` stays, and blanks inside the quotes are kept.
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) {
        return std::string(t.substr(1, t.size() - 2));
    }
    return std::string(t);
}

// Used by the configuration editor to decide whether it may add quotes. It must list exactly the
// settings whose Reader handler calls unquote; otherwise edited values would not read back as
// written.
bool ConfigParser::readsUnquoted(std::string_view section, std::string_view key) {
    const std::string s = lower(text::trimView(section));
    const std::string k = lower(text::trimView(key));
    if (s == "general") return k == "config_editor";
    if (s == "decoration") return k == "master_badge_text";
    if (s == "master") return k == "new_status" || k == "orientation";
    if (s == "keybinds") {
        return k == "terminal" || k == "browser" || k == "file_manager" || k == "launcher" || k == "editor" ||
               k == "music";
    }
    // In displays every key reads its value through unquote, whatever the key is.
    return s == "displays";
}

std::vector<std::string> ConfigParser::list(std::string_view value) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The loop runs while start <= size, so the piece after a final comma is looked at too.
    // "a,,b," gives "a" and "b", and an empty value gives an empty list.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        std::string item = unquote(value.substr(start, comma - start));
        if (!item.empty()) items.push_back(std::move(item));
        start = comma + 1;
    }
    return items;
}

std::optional<KeyModifiers> ConfigParser::modifiers(std::string_view value) {
    // Separators: the blank (U+0020), "+", "&", "|" and ","; a tab or another space
    // character only trims the ends of a word, so "cmd<tab>shift" is one unknown word.
    const std::vector<std::string> words = KeyModifiers::words(value, " +&|,");
    // No words at all, e.g. a blank value or only separators, is refused rather than read as no
    // modifiers.
    if (words.empty()) return std::nullopt;
    KeyModifiers result;
    const auto& named = KeyModifiers::namedTokens();
    for (const std::string& w : words) {
        const auto it = named.find(w);
        if (it == named.end()) return std::nullopt;
        // Each known word is OR-ed in, so a repeated word such as "cmd+cmd" is the same as "cmd".
        // The first unknown word rejects the whole value.
        result |= it->second;
    }
    return result;
}

}  // namespace mosaro
