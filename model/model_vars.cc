#include <charconv>
#include <ctime>

#include "foundation/engine_vars.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/preserved_sections.h"
#include "model/published_vars.h"
#include "platform/os_time.h"

namespace {

AString Decimal(int value, int minDigits = 1) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    AString text;
    for (int n = static_cast<int>(res.ptr - buf); n < minDigits; ++n) text.AppendChar('0');
    text.AppendText(buf);
    return text;
}

void Put(ANamedSymList& out, const char* name, const char* value) {
    out.Append(new ANamedSym(IStr(name), value ? value : ""));
}

void PutBool(ANamedSymList& out, const char* name, bool b) { Put(out, name, BoolText(b)); }

}  // namespace

void DsmObjectModel::GetDateParts(int parts[6]) {
    std::tm t{};
    if (!os::LocalTime(os::Now(), t)) t = std::tm{};
    int year = t.tm_year;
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
    if (!out.IsEmpty()) return &out;
    Put(out, "vexo.version", VexoVersionText().Text());
    Put(out, "vexo.is_ver_3.8", "true");
    Put(out, "dsm.name", name.Text());
    Put(out, "dsm_name", name.Text());
    Put(out, "dsm.path", evar::ModelName());
    AString outPath(evar::OutPath());
    if (outPath.IsEmpty()) {
        outPath.AssignText(evar::OutputDirectory());
        evar::SetOutPath(outPath.Text());
    }
    Put(out, "out.path", outPath.Text());

    PutBool(out, "dsm.has_foreigns", !foreignDefs.IsEmpty());
    PutBool(out, "dsm.has_substitutions", !foreignDefs.IsEmpty());
    PutBool(out, "dsm.has_pragmas", !pragmas.IsEmpty());
    PutBool(out, "dsm.has_namespaces", !namespaces.IsEmpty());
    PutBool(out, "dsm.has_objects", !objects.IsEmpty());
    PutBool(out, "dsm.has_states", !states.IsEmpty());
    PutBool(out, "dsm.has_instances", !instances.IsEmpty());
    PutBool(out, "dsm.has_events", !events.IsEmpty());
    PutBool(out, "dsm.has_functions", !functions.IsEmpty());
    PutBool(out, "dsm.has_processes", !processes.IsEmpty());
    PutBool(out, "dsm.has_behavior", hasBehavior != 0);
    PutBool(out, "dsm.has_inheritance", hasInheritance != 0);
    PutBool(out, "dsm.has_mult_inheritance", hasMultInheritance != 0);
    PutBool(out, "dsm.has_literals", !literals.IsEmpty());

    int date[6];
    GetDateParts(date);
    Put(out, "date.year", Decimal(date[0], 2).Text());
    Put(out, "date.yyyy", Decimal(date[0] + 2000).Text());
    Put(out, "date.month", Decimal(date[1]).Text());
    Put(out, "date.day", Decimal(date[2]).Text());
    Put(out, "date.hour", Decimal(date[3]).Text());
    Put(out, "date.minute", Decimal(date[4]).Text());
    Put(out, "date.second", Decimal(date[5]).Text());

    PublishNamedStrings(out, "dsm.");
    TIterator<DsmLiteralText> lits = Literals();
    for (DsmLiteralText* l = lits.First(); l; l = lits.Next()) PublishLiteral(out, *l);
    TIterator<DsmLiteralText> orphans = OrphanLiterals();
    for (DsmLiteralText* l = orphans.First(); l; l = orphans.Next()) PublishOrphanLiteral(out, *l);
    TIterator<DsmPragma> prags = Pragmas();
    for (DsmPragma* g = prags.First(); g; g = prags.Next()) PublishPragma(out, *g);
    return &out;
}
