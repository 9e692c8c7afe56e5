/*
 * Formats an element's source place for messages as "line N", followed by " of file 'F'" when the
 * file is known; AppendPlace wraps this in parentheses.
 */
#include "model/check_places.h"

#include "model/model_obj.h"

void AppendPlaceText(AString& text, const DsmModelObj& element) {
    text += "line ";
    text += AString::FromInt(element.sourceLine);
    const AString& file = element.sourceFile.Str();
    if (!file.IsEmpty()) {
        text += " of file '";
        text += file;
        text += "'";
    }
}

void AppendPlace(AString& text, const DsmModelObj& element) {
    if (element.sourceLine <= 0) return;
    text += " (";
    AppendPlaceText(text, element);
    text += ")";
}

AString LineOfFile(int line, const AString& file) {
    // Here the file decides: an empty file gives an empty string whatever the line.
    if (file.IsEmpty()) return AString();
    return AString(" (line ") + AString::FromInt(line) + " of file '" + file + "')";
}
