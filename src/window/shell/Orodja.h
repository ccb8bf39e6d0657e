#pragma once

// Shared helpers of the window: waiting with the window alive, the clipboard and
// pictures of controls, besides the text helpers that the link and the pure logic share.

#include "logic/TextHelpers.h"

#include <QByteArray>
#include <QString>

class QImage;
class QWidget;

// Lets the window process its messages until ms milliseconds have passed or the
// application is quitting; processes them at least once, even for 0.
void WaitMs(quint32 ms);

void CopyToClipboard(const QString &text);

// True once the application has been asked to quit (its window closed): loops that keep
// the window alive while they measure end early then.
bool ApplicationTerminating();

// control as it looks, drawn into a bitmap of its size.
QImage RenderedControl(QWidget *control);
// image encoded as a file of format ("png", "bmp"); empty with the reason in error when
// it cannot be encoded.
QByteArray ImageFileOf(const QImage &image, const char *format, QString *error);
// control drawn into a bitmap of 16 bits per pixel (5 bits a colour) and encoded as PNG.
QByteArray PngOfControl(QWidget *control, QString *error);
