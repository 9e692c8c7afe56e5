#include <charconv>
#include <ctime>

#include "foundation/engine_vars.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/preserved_sections.h"
#include "model/published_names.h"
#include "model/published_vars.h"
#include "platform/os_time.h"

namespace {

using enum ModelVariable;

// Writes the value in base 10 and left-pads it with zeros up to minDigits: Decimal(7, 2) gives
// "07", and Decimal(2024, 2) stays "2024". One byte of buf is held back for the terminator.
AString Decimal(int value, int minDigits = 1) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    AString text;
    for (int n = static_cast<int>(res.ptr - buf); n < minDigits; ++n) text.AppendChar('0');
    text.AppendText(buf);
    return text;
}

void Put(ANamedSymList& out, ModelVariable var, const char* value) {
    // A null value is stored as an empty string.
    out.Append(new ANamedSym(IStr(ModelVariableName(var)), value ? value : ""));
}

void PutBool(ANamedSymList& out, ModelVariable var, bool b) { Put(out, var, BoolText(b)); }

}  // namespace

void DsmObjectModel::GetDateParts(int parts[6]) {
    std::tm t{};
    // When LocalTime fails, t stays zeroed, which gives year 0, month 1 and day 0.
    if (!os::LocalTime(os::Now(), t)) t = std::tm{};
    int year = t.tm_year;
    // tm_year counts from 1900, so 2024 arrives as 124 and becomes 24; a value of 99 or less is
    // kept as it is.
    if (year > 99) year -= 100;
    parts[0] = year;
    parts[1] = t.tm_mon + 1;
    parts[2] = t.tm_mday;
    parts[3] = t.tm_hour;
    parts[4] = t.tm_min;
    parts[5] = t.tm_sec;
}

ANamedSymList* DsmObjectModel::GetVariables(const char*) {
    if (!HomeVariables()) SetHomeVariables(std::make_unique<ANamedSymList>());
    ANamedSymList& out = *HomeVariables();
    // The list is filled only while it is empty; from then on each call returns it as first built.
    if (!out.IsEmpty()) return &out;
    Put(out, kVexoVersion, VexoVersionText().Text());
    Put(out, kVexoIsVer38, "true");
    Put(out, kDsmName, name.Text());
    Put(out, kDsmNameOld, name.Text());
    Put(out, kDsmPath, evar::ModelName());
    AString outPath(evar::OutPath());
    // With no output path set, the output directory is used and written back, so later readers of
    // evar::OutPath see the same value.
    if (outPath.IsEmpty()) {
        outPath.AssignText(evar::OutputDirectory());
        evar::SetOutPath(outPath.Text());
    }
    Put(out, kOutPath, outPath.Text());

    PutBool(out, kHasForeigns, !foreignDefs.IsEmpty());
    PutBool(out, kHasSubstitutions, !foreignDefs.IsEmpty());
    PutBool(out, kHasPragmas, !pragmas.IsEmpty());
    PutBool(out, kHasNamespaces, !namespaces.IsEmpty());
    PutBool(out, kHasObjects, !objects.IsEmpty());
    PutBool(out, kHasStates, !states.IsEmpty());
    PutBool(out, kHasInstances, !instances.IsEmpty());
    PutBool(out, kHasEvents, !events.IsEmpty());
    PutBool(out, kHasFunctions, !functions.IsEmpty());
    PutBool(out, kHasProcesses, !processes.IsEmpty());
    PutBool(out, kHasBehavior, hasBehavior != 0);
    PutBool(out, kHasInheritance, hasInheritance != 0);
    PutBool(out, kHasMultInheritance, hasMultInheritance != 0);
    PutBool(out, kHasLiterals, !literals.IsEmpty());

    int date[6];
    GetDateParts(date);
    Put(out, kYear, Decimal(date[0], 2).Text());
    // The four-digit year is the two-digit one plus 2000: 24 gives 2024.
    Put(out, kYyyy, Decimal(date[0] + 2000).Text());
    Put(out, kMonth, Decimal(date[1]).Text());
    Put(out, kDay, Decimal(date[2]).Text());
    Put(out, kHour, Decimal(date[3]).Text());
    Put(out, kMinute, Decimal(date[4]).Text());
    Put(out, kSecond, Decimal(date[5]).Text());

    PublishNamedStrings(out, "dsm.");
    TIterator<DsmLiteralText> lits = Literals();
    for (DsmLiteralText* l = lits.First(); l; l = lits.Next()) PublishLiteral(out, *l);
    TIterator<DsmLiteralText> orphans = OrphanLiterals();
    for (DsmLiteralText* l = orphans.First(); l; l = orphans.Next()) PublishOrphanLiteral(out, *l);
    TIterator<DsmPragma> prags = Pragmas();
    for (DsmPragma* g = prags.First(); g; g = prags.Next()) PublishPragma(out, *g);
    return &out;
}
