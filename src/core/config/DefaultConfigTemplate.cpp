#include "core/config/DefaultConfigTemplate.hpp"

namespace mosaro {

// Kept byte for byte: the settings lines must match the built-in defaults, and the
// colour lines rely on the comment rule that spares colour literals.
constinit const std::string_view DefaultConfigTemplate::contents = R"mosaro(# ─────────────────────────────────────────────────────────────────────────
#  Mosaro — a tiling window manager for X11 that lives in the system tray.
#  ~/.config/mosaro/mosaro.conf
#
#  Saving this file reloads it immediately.
#  Syntax errors never stop Mosaro: a bad line is skipped and listed in
#  the tray menu under "1 Konfigurationswarnung(en)" (2, 3, … for more).
# ─────────────────────────────────────────────────────────────────────────

general {
    # Gap between two windows, and between windows and the screen edge.
    gaps_in  = 6
    gaps_out = 12

    # Width of the focus ring Mosaro draws around the active window.
    border_size = 2

    # dwindle | master | master-left | master-right | centered | scrolling | grid
    layout = dwindle

    # How many virtual workspaces exist (1–20).
    workspace_count = 10

    # No effect under X11: the desktop's window manager decides the focus.
    focus_follows_mouse = false

    # false: Ein einzelnes Fenster auf einem leeren Bildschirm bekommt gleich den
    #        Platz, den es später im Layout hat (in dwindle z. B. die linke Hälfte,
    #        in master die Hauptspalte).
    # true:  Es füllt den ganzen Bildschirm, bis ein zweites Fenster dazukommt.
    # Das Layout scrolling richtet sich stattdessen nach fullscreen_on_one_column.
    single_window_fullscreen = false

    # Fernsteuerung über Adressen der Form mosaro://dispatch/<Befehl>, zum Beispiel
    # aus Skripten, Tastenkürzeln der Arbeitsumgebung oder anderen Programmen.
    # false: Mosaro verwirft jede Adresse, die von außen kommt.
    remote_control = true

    # Der MCP-Server mosaro-mcp erzählt einem KI-Assistenten, wie die Fenster
    # angeordnet sind (Fenstertitel inklusive), und lässt ihn Fenster anordnen.
    # Standardmäßig aus; true schaltet ihn ein.
    mcp_server = false

    # How windows on inactive workspaces disappear. Under X11 both values
    # minimize them (after a crash of Mosaro they wait in the taskbar); the
    # setting stays so that one file serves every system.
    hide_strategy = offscreen

    # Applications Mosaro never touches. Add anything that manages its own
    # geometry (screen savers, installers, games).
    ignore_apps =

    # Womit der Menübefehl „Konfiguration öffnen“ diese Datei öffnet.
    # Leer heißt: xdg-open, also das Programm, das die Arbeitsumgebung für
    # diese Datei eingetragen hat. Beispiel:
    #   config_editor = gedit --new-window
    config_editor =
}

# ── Layout je Bildschirm ────────────────────────────────────────────────
# Das Menü „Bildschirme“ schreibt hierher. Ein Bildschirm ohne Eintrag nutzt
# das layout aus dem Abschnitt general. Der Schlüssel ist der Name des
# Bildschirms in Kleinbuchstaben, Leerzeichen werden zu Bindestrichen.
# Einträge nicht angeschlossener Bildschirme bleiben erhalten.
# Beispiele:
#   dell-u2720q = master-left
#   integriertes-retina-display = grid
displays {
}

# ── Layout-spezifische Optionen ─────────────────────────────────────────

dwindle {
    # true: Die Teilungsrichtung wechselt nur mit der Tiefe des Baums, statt
    # jedes Mal neu aus dem Seitenverhältnis bestimmt zu werden. So bleibt eine
    # von Hand gebaute Anordnung stabil.
    preserve_split = false

    # Ab diesem Verhältnis Breite/Höhe wird eine Fläche senkrecht statt waagrecht
    # geteilt. 1.0 ist quadratisch, größere Werte bevorzugen breite Kacheln.
    split_bias = 1.0
}

master {
    # Wohin ein neu geöffnetes Fenster kommt:
    #   master   wird Hauptfenster, das bisherige rückt in den Stapel
    #   slave    wird hinten an den Stapel angehängt
    #   inherit  übernimmt die Rolle des fokussierten Fensters
    new_status = slave

    # Anteil des Hauptbereichs (0.1 – 0.9).
    mfact = 0.55

    # left: Hauptfenster links, top: oben, center: großes Fenster in der Mitte
    # (wechselt zum Layout centered), right: rechts (wechselt zum Layout
    # master-right).
    orientation = left

    # Nur für das Layout centered: Das Hauptfenster bleibt auch dann in der Mitte,
    # wenn nur ein weiteres Fenster offen ist; die andere Seite bleibt dann leer.
    # false stellt zwei Fenster nebeneinander.
    always_center_master = false

    # Ein angeheftetes Hauptfenster wird nie von einem neu geöffneten Fenster
    # verdrängt, auch nicht mit new_status = master. Umschaltbar auch im
    # Rechtsklick-Menü des Master-Abzeichens.
    pinned = false
}

scrolling {
    # Breite einer Spalte als Anteil des Bildschirms (0.2 – 1.0).
    column_width = 0.5

    # Bei nur einer Spalte den ganzen Platz nutzen statt halb leer zu bleiben.
    fullscreen_on_one_column = true
}

decoration {
    active_border_color   = #8AADF4
    # No effect under X11: the desktop's window manager draws the borders of
    # the other windows.
    inactive_border_color = #494D64
    rounding              = 10
    # Farbiger Ring um das fokussierte Fenster, solange SUPER gedrückt ist;
    # er verschwindet beim Loslassen. Nutzt active_border_color, border_size
    # und rounding.
    show_focus_ring       = true

    # Nur in den Layouts mit Hauptfenster (master, master-left, master-right,
    # centered) bekommt das Hauptfenster ein schwebendes Abzeichen. Den
    # Fenstertitel selbst ändert Mosaro nicht: ihn setzt das Programm des
    # Fensters, und es schriebe ihn jederzeit wieder neu.
    master_badge          = true
    master_badge_text     = ★ Master

    # Was Klicks auf das Abzeichen bewirken:
    #   Linksklick          öffnet das Dashboard
    #   ALT + Linksklick    das vorige Fenster wird Hauptfenster
    #   SHIFT + Linksklick  das zuletzt fokussierte Fenster wird Hauptfenster
    #   Rechtsklick         Menü mit Anteil, Layout, Anheften und Ausblenden
    #   CTRL + Linksklick   dasselbe Menü
    # false: Das Abzeichen zeigt nur an und lässt jeden Klick zur Titelleiste
    # des Fensters durch.
    master_badge_interactive = true

    # Farbe des Rings um das zuletzt geöffnete Fenster (SUPER+SHIFT+N). Eine
    # andere Farbe als active_border_color, weil beide Ringe gleichzeitig zu
    # sehen sein können.
    newest_border_color   = #A6DA95
}

animations {
    # No effect under X11: Mosaro never animates a window.
    enabled = true
    # No effect under X11: Mosaro puts windows in place without animation.
    duration = 0.16
}

input {
    # Which modifier key the token SUPER stands for in every bind line.
    # Values: logo (the Super key), ctrl, alt, shift; combine them
    # with "+" (e.g. ctrl+alt). alt is the default because desktops and
    # window managers already own many Super shortcuts. Choosing ctrl
    # collides with Ctrl+Q, Ctrl+W and Ctrl+1…9 inside applications, so
    # those keys would no longer reach the application in front.
    mod_key = alt

    # No effect under X11: moving and resizing windows with the mouse is up
    # to the desktop's window manager and the key it uses for that.
    mouse_mod_key = alt
}

keybinds {
    # hyprland  SUPER+Q opens the terminal, SUPER+C closes the window
    # omarchy   SUPER+Return opens the terminal, SUPER+W closes the window
    # custom    no defaults at all, only the bind lines of this file
    profile = hyprland

    # Linux commands substituted into the profile's application shortcuts.
    # Jede Zeile läuft in Ihrer Login-Shell, ~ ist Ihr Home-Ordner. Welche
    # Programme x-terminal-emulator und x-www-browser sind, legt Debian fest.
    terminal     = x-terminal-emulator
    browser      = x-www-browser
    file_manager = xdg-open ~
    launcher     = rofi -show drun
    editor       = gtk-launch "$(xdg-mime query default text/plain)"
    music        = rhythmbox
}

# ─────────────────────────────────────────────────────────────────────────
#  Custom keybindings
#
#  Syntax:  bind   = MODS, KEY, DISPATCHER, ARGS
#           bindd  = MODS, KEY, DESCRIPTION, DISPATCHER, ARGS
#           unbind = MODS, KEY        (schaltet ein Profil-Kürzel ab)
#
#  Bequemer geht es mit dem Tastenkürzel-Editor, erreichbar über das Mosaro-
#  Symbol im Infobereich der Leiste: Er nimmt den Tastendruck auf und
#  schreibt genau diese Zeilen an das Ende dieser Datei.
#
#  A bind with the same MODS+KEY as a profile binding replaces it.
#  MODS accepts SUPER, SHIFT, CTRL, ALT, LOGO (combine with spaces or '+').
#
#  Dispatchers:
#    exec <command>             killactive                exit
#    reload                     togglefloating            centerwindow
#    fullscreen [0|1]           togglesplit               pseudo
#    movefocus l|r|u|d          swapwindow l|r|u|d        movewindow l|r|u|d
#    cyclenext [prev]           resizeactive <dx> <dy>
#    layoutmsg dwindle|master|master-left|master-right|centered|scrolling|grid
#    workspace <n>|e+1|e-1|previous
#    movetoworkspace <n>        movetoworkspacesilent <n>
#    togglespecialworkspace <name>     movetospecialworkspace <name>
#    showkeybindings            opensettings              windowactions
#    dashboard                  marknewest
# ─────────────────────────────────────────────────────────────────────────

# bind = SUPER, G, exec, kitty
# bind = SUPER, L, layoutmsg, master
# bind = SUPER, X, layoutmsg, scrolling
# bindd = SUPER SHIFT, M, Mail, exec, thunderbird

# ─────────────────────────────────────────────────────────────────────────
#  Window rules
#    windowrule = float|tile|ignore|workspace|master|center, <app name substring> [, arg]
# ─────────────────────────────────────────────────────────────────────────

windowrule = float, gnome-calculator
windowrule = float, Pavucontrol
windowrule = float, XCalc
# windowrule = workspace, thunderbird, 4

# Weitere Fenster dieses Programms (etwa eine neue E-Mail) schweben zentriert,
# statt eine Kachel zu belegen; sein erstes Fenster wird normal gekachelt.
windowrule = center, thunderbird
)mosaro";

}  // namespace mosaro
