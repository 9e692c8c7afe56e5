/*
 * Moves byte strings on and off the system clipboard through Qt, either as plain text or under
 * named MIME formats. Writers build a QMimeData payload with MakeMimeData and hand it to the
 * clipboard, which owns it from then on. Readers go through ReadMimeData, which ClipboardData also
 * uses.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/ui/ui_host.h"

namespace ui {

std::string RegisterClipboardFormat(const std::string& name) {
    // The format depends on the name alone, so separate callers agree on it without sharing any
    // state.
    return "application/x-vexo-" + name;
}

void SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(FromBytes(text));
}

std::string ClipboardText() { return ToBytes(QGuiApplication::clipboard()->text()); }

void SetClipboardData(const std::string& format, const std::string& bytes) {
    QGuiApplication::clipboard()->setMimeData(MakeMimeData(format, bytes));
}

// Builds a fresh payload and copies every format the clipboard already holds into it, except ours.
// Skipping ours keeps the old bytes under that format from overwriting the new ones.
bool AddClipboardData(const std::string& format, const std::string& bytes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QMimeData* data = MakeMimeData(format, bytes);
    const QString ours = QString::fromStdString(format);
    if (const QMimeData* old = clipboard->mimeData())
        for (const QString& f : old->formats())
            if (f != ours) data->setData(f, old->data(f));
    clipboard->setMimeData(data);
    // Reads the bytes back, so a clipboard that did not take the payload gives false.
    return ClipboardHasFormat(format) && ClipboardData(format) == bytes;
}

bool ClipboardHasFormat(const std::string& format) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromStdString(format));
}

std::string ClipboardData(const std::string& format) {
    std::string bytes;
    // On a miss ReadMimeData leaves the string untouched, so the result is "".
    ReadMimeData(QGuiApplication::clipboard()->mimeData(), format, bytes);
    return bytes;
}

QMimeData* MakeMimeData(const std::string& format, const std::string& bytes) {
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(format),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return data;
}

bool ReadMimeData(const QMimeData* data, const std::string& format, std::string& bytes) {
    QString f = QString::fromStdString(format);
    if (!data || !data->hasFormat(f)) return false;
    QByteArray b = data->data(f);
    bytes.assign(b.constData(), static_cast<size_t>(b.size()));
    return true;
}

}  // namespace ui
