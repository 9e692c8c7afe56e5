#include "model/check_places.h"

#include "model/model_obj.h"

void AppendPlaceText(AString& text, const DsmModelObj& element, const AString* file) {
    const AString& name = file ? *file : element.sourceFile.Str();
    if (!name.IsEmpty()) {
        text += name;
        text += " ";
    }
    text += "line ";
    text += AString::FromInt(element.sourceLine);
}

void AppendPlace(AString& text, const DsmModelObj& element, const AString* file) {
    if (element.sourceLine <= 0) return;
    text += " (";
    AppendPlaceText(text, element, file);
    text += ")";
}

AString LineOfFile(int line, const AString& file) {
    if (file.IsEmpty()) return AString();
    return AString(" (line ") + AString::FromInt(line) + " of file '" + file + "')";
}
