#include "model/check_places.h"

#include <charconv>

#include "model/model_obj.h"

namespace {

AString Decimal(int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    *r.ptr = '\0';
    return AString(buf);
}

}  // namespace

void AppendPlaceText(AString& text, const DsmModelObj& element, const AString* file) {
    const AString& name = file ? *file : element.sourceFile.Str();
    if (!name.IsEmpty()) {
        text += name;
        text += " ";
    }
    text += "line ";
    text += Decimal(element.sourceLine);
}

void AppendPlace(AString& text, const DsmModelObj& element, const AString* file) {
    if (element.sourceLine <= 0) return;
    text += " (";
    AppendPlaceText(text, element, file);
    text += ")";
}

AString LineOfFile(int line, const AString& file) {
    if (file.IsEmpty()) return AString();
    return AString(" (line ") + Decimal(line) + " of file '" + file + "')";
}
