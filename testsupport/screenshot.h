// Pictures of the windows for a person to look at (scripts/screenshots.sh):
// PNG files named after what they show, in the folder given once.
#pragma once

#include <QString>
#include <QWidget>

namespace testsupport {

// The folder the pictures go to.
void SetScreenshotFolder(const QString& folder);
// The window holding w, as painted once pending events are processed.
void SaveWindow(QWidget* w, const char* name);
// The whole screen, with the window manager's title bars: what a caption
// really reads like.
void SaveScreen(const char* name);

}  // namespace testsupport
