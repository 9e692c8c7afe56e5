#pragma once
// The clipboard and drag payloads: plain text and formats registered by name.

#include <string>

class QMimeData;

namespace ui {

/// The format for a name: every caller that registers the same name gets
/// the same format.
std::string RegisterClipboardFormat(const std::string& name);

/// Replaces the clipboard's content by the text (bytes, one per character).
void SetClipboardText(const std::string& text);
std::string ClipboardText();

/// Replaces the clipboard's content by the bytes under the format.
void SetClipboardData(const std::string& format, const std::string& bytes);
/// Puts the bytes on the clipboard under the format and keeps what it holds
/// under other formats; false when the clipboard did not take them.
bool AddClipboardData(const std::string& format, const std::string& bytes);
bool ClipboardHasFormat(const std::string& format);
/// The bytes under the format; "" when the clipboard holds none.
std::string ClipboardData(const std::string& format);

/// A drag or clipboard payload holding the bytes under the format.
QMimeData* MakeMimeData(const std::string& format, const std::string& bytes);
/// The bytes under the format in a payload; false when it holds none.
bool ReadMimeData(const QMimeData* data, const std::string& format, std::string& bytes);

}  // namespace ui
