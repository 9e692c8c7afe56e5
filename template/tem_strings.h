#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/astring.h"
#include "foundation/istr.h"
#include "foundation/ptrlist.h"

class ARegex;
class VexoGenerationContext;
class TemStringPart;
class ANamedSym;
class TemStringPartVariable;

/// A template text split once, at load, into constant text, references,
/// tab stops and computed references; evaluated against a generation context.
class TemComputedString {
public:
    TemComputedString();
    TemComputedString(const TemComputedString&) = delete;
    TemComputedString& operator=(const TemComputedString&) = delete;
    virtual ~TemComputedString();

    /// Rebuilds the parts from the text; null or "" leaves no part.
    void Build(const char* text) { BuildNested(text, 0); }
    /// Build for the name of a computed reference nested `depth` levels deep.
    void BuildNested(const char* text, int depth);
    /// Result := the parts' values in order; in condition mode (1) the result
    /// then becomes "true" or "false".
    void Evaluate(AString& result, VexoGenerationContext& context, int conditionMode);

    /// No part: an absent condition, an empty text.
    bool IsEmpty() const { return parts.IsEmpty(); }
    void DeleteParts();

    TPtrList<TemStringPart> parts;  // owned
    /// The parts again, in order: the walk done for every generated line.
    std::vector<TemStringPart*> sequence;
    /// The one part when the text is a lone reference (most conditions); else null.
    TemStringPartVariable* soleReference = nullptr;
    /// When 1 at build time, constant parts lose every white-space character.
    int32_t removeBlanks = 0;
};

/// One piece of a computed string.
class TemStringPart {
public:
    TemStringPart() = default;
    TemStringPart(const TemStringPart&) = delete;
    TemStringPart& operator=(const TemStringPart&) = delete;
    virtual ~TemStringPart();
    /// Appends this part's value; condition mode is 1 while a condition is evaluated.
    virtual void AppendValue(AString& result, VexoGenerationContext& context, int conditionMode);
    /// A TemStringPartConstant. Known without a call: text lines append their
    /// constants in place.
    bool IsConstant() const { return constant_; }

protected:
    explicit TemStringPart(bool constant) : constant_(constant) {}

private:
    bool constant_ = false;
};

class TemStringPartConstant : public TemStringPart {
public:
    explicit TemStringPartConstant(const AString& constant) : TemStringPart(true), text(constant) {}
    void AppendValue(AString& result, VexoGenerationContext& context, int conditionMode) override;

    AString text;
};

/// Appends the part's value as AppendValue does, a constant's text without the call.
inline void AppendPartValue(TemStringPart& part, AString& result, VexoGenerationContext& context,
                            int conditionMode) {
    if (part.IsConstant())
        result.Append(static_cast<TemStringPartConstant&>(part).text);
    else
        part.AppendValue(result, context, conditionMode);
}

/// Notes in the context the first reference of the part whose value, just appended to
/// `result` from `before` on, holds a '/' and is no absolute path: a file name then takes
/// a folder from the model or a variable rather than from the template's own text.
void NoteFolderValue(const TemStringPart& part, const AString& result, int before,
                     VexoGenerationContext& context);

/// Pads the output line with blanks up to a 1-based column.
class TemStringPartTabstop : public TemStringPart {
public:
    explicit TemStringPartTabstop(int32_t col) : column(col) {}
    void AppendValue(AString& result, VexoGenerationContext& context, int conditionMode) override;

    int32_t column;
};

/// A reference written between angle brackets. Only the text is set at load;
/// the other fields are filled by its first evaluation.
class TemStringPartVariable : public TemStringPart {
public:
    explicit TemStringPartVariable(const AString& reference) : text(reference) {}
    ~TemStringPartVariable() override;
    void AppendValue(AString& result, VexoGenerationContext& context, int conditionMode) override;
    /// The text AppendValue appends; never null. It points into what holds
    /// the value or into `built`; `known` is set when it is that string's text.
    const char* Value(VexoGenerationContext& context, int conditionMode, AString& built,
                      const AString*& known);
    /// The symbol a plain reference comes to, when it is one; else null.
    const ANamedSym* PlainSymbol(VexoGenerationContext& context) const;

    AString text;  // as written between the brackets
    IStr objectName;
    IStr propertyKey;
    int32_t hasDefault = 0;
    AString defaultText;  // after the first '|'
    AString testText;     // after the first '=', or the class-test name
    IStr fullName;
    // The texts of the three names. A transient reference interns none of them: a name
    // that was never interned is left as the default IStr, as nothing is known under it.
    AString objectText;
    AString propertyText;
    AString fullText;
    int32_t transient = 0;
    ARegex* pattern = nullptr;  // owned; set for a pattern test only
    int32_t moduleCall = 0;
    int32_t negate = 0;
    int32_t exists = 0;
    int32_t hasBraces = 0;
    int32_t hasBrackets = 0;
    int32_t parsed = 0;
    int32_t hasTest = 0;
    int32_t patternTest = 0;
    int32_t hasClassTest = 0;
    int32_t unknownJudged = 0;  // whether a miss was looked at (see references.cc)
    /// Set when parsed: `<literal.UID>`, which looks up a preserved section by its uid.
    int32_t namesSection = 0;
    /// Set when parsed: a bare element.property name, looked up as a symbol first.
    int32_t plainSymbol = 0;
};

/// A reference whose name holds nested references: the inner string is
/// evaluated into a name on every evaluation.
class TemStringPartComputedVariable : public TemStringPart {
public:
    TemStringPartComputedVariable(const AString& reference, int depth = 0);
    void AppendValue(AString& result, VexoGenerationContext& context, int conditionMode) override;

    TemComputedString inner;  // remove-blanks 0
};

/// Computed references nest at most this deep; a deeper name is held as a
/// plain reference (it would only echo itself).
constexpr int kMaxReferenceNesting = 100;

/// True when the text is empty or made of decimal digits only; a tab-stop name.
bool IsTabstopName(const char* text);
/// The column of a tab-stop name; saturates at the int32 maximum.
int32_t TabstopColumn(const char* text);

/// A byte range [start, end) of a text.
struct TextSpan {
    int start;
    int end;
};

/// An opening bracket of a text that begins a reference no bracket closes.
struct UnclosedReference {
    int at = -1;  // the bracket's index; -1 when there is none
    /// The text from the bracket to the end of the name that follows it.
    std::string_view opening;
    /// The part of that name before its first dot; empty for a module call and for a
    /// reference that swallows the rest.
    std::string_view firstPart;
    /// Whether the reading rules take it for a reference, which then swallows the rest of
    /// the text; otherwise it stays text.
    bool swallows = false;
};

/// The first opening bracket that starts a reference never closed, or that no closing
/// bracket follows and that a dotted name ("<attr.name;") or a module call ("<$$name")
/// follows; a blank, a bare word or a closed reference after a bracket is no such one.
UnclosedReference FindUnclosedReference(const char* text);

/// The outermost references of a template text as BuildNested reads them,
/// each from its '<' to its '>'; an unclosed one runs to the end of the text.
/// For hosts that show them.
std::vector<TextSpan> ReferenceSpans(const char* text);
