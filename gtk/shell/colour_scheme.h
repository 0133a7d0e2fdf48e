// The desktop's light or dark preference, passed to GTK and so to the web engine.
#pragma once

namespace quillet::shell {

// The web engine answers the pages' prefers-color-scheme from GTK's
// gtk-application-prefer-dark-theme setting (or a theme named dark), which a GTK 3 program is not
// told by itself: the desktop publishes its choice through the settings portal
// (org.freedesktop.appearance color-scheme). This reads it without waiting (the first paint never
// waits on the bus), sets the GTK setting to match, and follows later changes. Without a portal,
// or with no preference, the setting keeps what GTK's own configuration gave it.
void FollowDesktopColourScheme();

}  // namespace quillet::shell
