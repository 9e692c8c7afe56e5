/*
 * Unit tests for the symbol classes: single symbols and their kinds, named-symbol lists with
 * lookup by name, iterators that keep walking while symbols are removed, and a table that stacks
 * caller-owned lists as scopes over a global scope. Two helpers reduce lists to comparable values:
 * Dump joins every named symbol into one string, and Fill appends numbered symbols. Symbols are
 * appended with new and are not deleted by the tests afterwards. Every scope test pops each scope
 * it pushed before that list goes out of scope.
 */
#include "foundation/symtab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the text into a std::string so that EXPECT_EQ compares contents, not pointers.
std::string Text(const AString& s) { return std::string(s.Text()); }

// "name=value" of every named symbol, in list order.
std::string Dump(const ASymList& list) {
    std::string out;
    ANamedSymIterator it(list);
    // Commas go only between entries: symbols a=1 and b=2 give "a=1,b=2", and an empty list gives
    // "".
    for (ANamedSym* s = it.First(); s != nullptr; s = it.Next()) {
        if (!out.empty()) out += ",";
        out += std::string(s->GetName().Text()) + "=" + s->GetValue().Text();
    }
    return out;
}

// For example, Name(12) is "sym12".
std::string Name(int i) { return "sym" + std::to_string(i); }

// A list of n symbols sym0..sym<n-1>, valued with their index.
void Fill(ANamedSymList& list, int n) {
    for (int i = 0; i < n; ++i) {
        // Symbol i gets the value text of its own index, so sym7 holds "7"; later checks derive
        // expected values from that.
        list.Append(new ANamedSym(Name(i).c_str(), std::to_string(i).c_str()));
    }
}

}  // namespace

TEST(SymTest, KindsTextsAndClones) {
    ANamedSym unassigned;
    EXPECT_STREQ(unassigned.GetName().Text(), "-unassigned-");
    EXPECT_STREQ(unassigned.GetValue().Text(), "-unassigned-");

    ANamedSym named("a", "b");
    // A named symbol renders as "name = value", then two blanks and CRLF; a plain symbol renders
    // only its value and CRLF.
    EXPECT_EQ(Text(named.ToText()), "a = b  \r\n");
    ASymbol plain(AString("v"));
    EXPECT_EQ(Text(plain.ToText()), "v\r\n");

    // Used only as a third kind of symbol; its capacity does not matter here.
    ASymTable table(8);
    struct Case {
        const ASym* sym;
        int32_t kind;
        // kinds[k] is the expected IsKindOf(k) for k from 0 to 3: every row answers true for 0,
        // the named symbol's row adds 2 to the plain symbol's row, and the table's row has only 0
        // and 3.
        bool kinds[4];
    } cases[] = {
        {&plain, ASym::kSymbol, {true, true, false, false}},
        {&named, ASym::kNamedSym, {true, true, true, false}},
        {&table, ASym::kSymTable, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sym->Kind(), c.kind);
        // Streaming the kind and index into the failure message names the exact pair that
        // disagreed.
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(c.sym->IsKindOf(k), c.kinds[k]) << c.kind << " " << k;
    }

    std::unique_ptr<ASym> copy(named.Clone());
    // Clone returns the base type; the Kind check on the next line confirms what the cast assumes.
    auto* clone = static_cast<ANamedSym*>(copy.get());
    EXPECT_EQ(clone->Kind(), ASym::kNamedSym);
    EXPECT_EQ(clone->GetName(), named.GetName());
    // Changing the original after cloning must leave the clone at "b", so the clone's value is not
    // shared with the original.
    named.SetValueText("changed");
    EXPECT_STREQ(clone->GetValue().Text(), "b");
}

TEST(SymListTest, AppendRemoveClearAndCopy) {
    ANamedSymList list;
    auto* a = new ANamedSym("a", "1");
    auto* b = new ANamedSym("b", "2");
    list.Append(a);
    list.Append(b);
    // Expected to be ignored: the count below is 3, not 4.
    list.Append(nullptr);  // never stored
    ANamedSym outside("c", "3");
    // With the second argument true the list stores a symbol other than &outside, which is why
    // FindText("c") does not return that address and why a stack object may be passed here.
    list.Append(&outside, true);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(Dump(list), "a=1,b=2,c=3");
    EXPECT_NE(list.FindText("c"), &outside);

    // Taken before changing a: the copy still dumps a=1, so it holds its own symbols, and no scope
    // stack uses it yet, hence UseCount 0.
    ANamedSymList copy(list);
    a->SetValueText("changed");
    EXPECT_EQ(Dump(copy), "a=1,b=2,c=3");
    EXPECT_EQ(copy.UseCount(), 0);

    // &outside was never stored, so removing it leaves the list unchanged.
    list.Remove(&outside);  // not in the list: nothing changes
    EXPECT_EQ(list.Count(), 3);
    list.Remove(b);
    EXPECT_EQ(Dump(list), "a=changed,c=3");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.IsEmpty());
    // An iterator over a cleared list finds nothing on its first step.
    ASymIterator it(list);
    EXPECT_EQ(it.First(), nullptr);
}

// The same behaviour for short (scanned) and long (indexed) lists.
class NamedListTest : public ::testing::TestWithParam<int> {};

// With n = 3 the list is sym0, sym1, sym2, then two more sym1 entries valued "second" and "third";
// with n = 200 the duplicates sit behind 200 entries.
TEST_P(NamedListTest, FindsTheFirstSymbolOfAName) {
    const int n = GetParam();
    ANamedSymList list;
    Fill(list, n);
    list.Append(new ANamedSym("sym1", "second"));
    list.Append(new ANamedSym("sym1", "third"));

    // Both later duplicates exist, but lookup answers the earliest sym1 in list order, valued "1".
    EXPECT_STREQ(list.Find(IStr("sym1"))->GetValue().Text(), "1");
    // The last filled symbol: for n = 3 that is sym2, valued "2".
    EXPECT_STREQ(list.FindText(Name(n - 1).c_str())->GetValue().Text(),
                 std::to_string(n - 1).c_str());
    EXPECT_EQ(list.Find(IStr("absent")), nullptr);
    EXPECT_EQ(list.FindText("absent"), nullptr);
    // A null text and a default-constructed IStr both find nothing instead of matching some entry.
    EXPECT_EQ(list.FindText(nullptr), nullptr);
    EXPECT_EQ(list.Find(IStr()), nullptr);  // the default name is not the interned ""

    // Removing the first of a name uncovers the next one, in list order.
    list.Remove(list.FindText("sym1"));
    EXPECT_STREQ(list.Find(IStr("sym1"))->GetValue().Text(), "second");
    // Found by value, since FindText("sym1") now returns "second", not this later duplicate.
    ANamedSym* third = nullptr;
    ANamedSymIterator it(list);
    for (ANamedSym* s = it.First(); s != nullptr; s = it.Next()) {
        if (s->GetValue().EqualsText("third")) third = s;
    }
    // Removing a duplicate that is not the first leaves the visible symbol unchanged.
    list.Remove(third);
    EXPECT_STREQ(list.FindText("sym1")->GetValue().Text(), "second");
    list.Remove(list.FindText("sym1"));
    EXPECT_EQ(list.FindText("sym1"), nullptr);
    // n filled plus 2 duplicates minus 3 removals: for n = 200 that leaves 199.
    EXPECT_EQ(list.Count(), n - 1);

    // Appended at the end, and now the only sym1, so it is what lookup finds.
    list.Append(new ANamedSym("sym1", "back"));
    EXPECT_STREQ(list.FindText("sym1")->GetValue().Text(), "back");
    // The copy must answer lookups by name just as the original does, for both list sizes.
    ANamedSymList copy(list);
    EXPECT_EQ(Dump(copy), Dump(list));
    EXPECT_STREQ(copy.FindText("sym1")->GetValue().Text(), "back");
}

// 3 runs the short form of the list and 200 the long one.
INSTANTIATE_TEST_SUITE_P(Sizes, NamedListTest, ::testing::Values(3, 200));

// 40 numbered symbols, one plain symbol and "last" make 42 entries, of which the named iterator
// returns 41.
TEST(SymIteratorTest, RemovingDuringAWalkKeepsTheWalkGoing) {
    ANamedSymList list;
    Fill(list, 40);
    list.Append(new ASymbol(AString("plain")));  // skipped by the named iterator
    list.Append(new ANamedSym("last", "x"));
    std::vector<std::string> seen;
    ANamedSymIterator it(list);
    for (ANamedSym* s = it.First(); s != nullptr; s = it.Next()) {
        seen.push_back(s->GetName().Text());
        // Every second returned symbol is removed right after it is returned: sym1 goes, yet sym2
        // still comes next, so no neighbour is skipped. That is 20 removals, leaving 42 - 20 = 22.
        if (seen.size() % 2 == 0) list.Remove(s);  // the symbol just returned
    }
    ASSERT_EQ(seen.size(), 41u);
    EXPECT_EQ(seen[1], "sym1");
    EXPECT_EQ(seen[2], "sym2");
    EXPECT_EQ(seen.back(), "last");
    EXPECT_EQ(list.Count(), 22);
    // Once at the end, further Next calls keep returning nullptr.
    EXPECT_EQ(it.Next(), nullptr);  // stays at the end

    // Clearing the list under a live iterator must not break it: First simply finds nothing.
    list.Clear();  // a live iterator survives a cleared list
    EXPECT_EQ(it.First(), nullptr);
}

TEST(SymTableTest, ScopesShadowAndPop) {
    ASymTable table(1024);
    ANamedSymList outer, inner;
    outer.Append(new ANamedSym("x", "outer"));
    inner.Append(new ANamedSym("x", "inner"));
    // A last argument of 1 defines in the global scope, which sits below every pushed scope.
    table.DefineSymbol(AString("x"), AString("global"), 1);
    table.DefineSymbol(AString("g"), AString("1"), 1);

    table.PushScope(&outer);
    table.PushScope(&inner);
    // Each PushScope raises Top by one and raises the pushed list's UseCount.
    EXPECT_EQ(table.Top(), 2);
    EXPECT_EQ(inner.UseCount(), 1);
    // Find searches from the innermost scope outwards: inner's x shadows both outer's x and the
    // global x, while g is only found globally.
    EXPECT_STREQ(table.Find(IStr("x"))->GetValue().Text(), "inner");
    EXPECT_STREQ(table.Find(IStr("g"))->GetValue().Text(), "1");
    // Local lookup does not reach the global scope, so g is not found here.
    EXPECT_EQ(table.FindLocal(AString("g")), nullptr);
    EXPECT_STREQ(table.FindLocalText("x")->GetValue().Text(), "inner");
    // FindGlobal ignores every shadowing scope.
    EXPECT_STREQ(table.FindGlobal(AString("x"))->GetValue().Text(), "global");
    EXPECT_EQ(table.Find(IStr("nowhere")), nullptr);

    // Popping lowers the list's UseCount again and uncovers the next scope's x.
    table.PopScope();
    EXPECT_EQ(inner.UseCount(), 0);
    EXPECT_STREQ(table.Find(IStr("x"))->GetValue().Text(), "outer");
    table.PopScope();
    // Pops beyond the pushed scopes are ignored: Top stays 0 and the global scope remains.
    table.PopScope();  // scope 0 stays
    table.PopScope();
    EXPECT_EQ(table.Top(), 0);
    EXPECT_STREQ(table.Find(IStr("x"))->GetValue().Text(), "global");
    EXPECT_EQ(outer.UseCount(), 0);
}

TEST(SymTableTest, DefineSymbolWorksInOneScopeOnly) {
    ASymTable table(16);
    ANamedSymList scope;
    table.PushScope(&scope);
    // A last argument of 0 defines in the innermost scope, here the pushed list.
    table.DefineSymbol(AString("v"), AString("local"), 0);
    table.DefineSymbol(AString("v"), AString("global"), 1);  // local v untouched
    // Redefining a global replaces its value instead of appending a second v, as the dump of the
    // global scope shows.
    table.DefineSymbol(AString("v"), AString("global2"), 1);
    table.DefineSymbol(AString("w"), AString("local"), 2);  // only exactly 1 means global
    EXPECT_EQ(Dump(scope), "v=local,w=local");
    EXPECT_EQ(Dump(*table.GlobalScope()), "v=global2");
    // Redefining an existing local changes it in place: v keeps its first position in the dump.
    table.DefineSymbol(AString("v"), AString("local2"), 0);
    EXPECT_EQ(Dump(scope), "v=local2,w=local");
    // Find hands back the very symbol stored in the scope list, not a copy.
    EXPECT_EQ(table.Find(IStr("v")), scope.FindText("v"));
    table.PopScope();
}

TEST(SymTableTest, RemoveTakesTheInnermostHolder) {
    ASymTable table(16);
    ANamedSym* global = table.DefineSymbol(AString("r"), AString("g"), 1);
    ANamedSymList scope;
    scope.Append(new ANamedSym("r", "l"));
    table.PushScope(&scope);
    // Remove takes out the symbol the pointer names: the global r goes even though a local r of
    // the same name shadows it.
    table.Remove(global);
    EXPECT_EQ(table.FindGlobal(AString("r")), nullptr);
    EXPECT_EQ(scope.Count(), 1);
    // The local r is removed from the pushed list, which is empty afterwards.
    table.Remove(table.Find(IStr("r")));
    EXPECT_EQ(scope.Count(), 0);
    table.PopScope();
}

TEST(SymTableTest, CopyTakesOnlyTheGlobalScopeAndToTextListsEveryScope) {
    ASymTable table(4);
    table.DefineSymbol(AString("a"), AString("1"), 1);
    ANamedSymList scope;
    table.PushScope(&scope);
    table.DefineSymbol(AString("b"), AString("2"), 0);
    // ToText lists the global scope first, then each pushed scope.
    EXPECT_EQ(Text(table.ToText()), "a = 1  \r\nb = 2  \r\n");

    // The copy keeps the capacity and the global symbols, as new symbols of its own, but none of
    // the pushed scopes.
    ASymTable copy(table);
    EXPECT_EQ(copy.Top(), 0);
    EXPECT_EQ(copy.Capacity(), 4);
    EXPECT_EQ(Text(copy.ToText()), "a = 1  \r\n");
    EXPECT_NE(copy.FindGlobal(AString("a")), table.FindGlobal(AString("a")));
    std::unique_ptr<ASym> clone(table.Clone());
    EXPECT_EQ(Text(clone->ToText()), "a = 1  \r\n");
    table.PopScope();
}

TEST(SymTableTest, PushesBeyondTheCapacityPairWithTheirPops) {
    ASymTable table(4);
    // The ten lists are made up front and the vector is never resized, so the pushed addresses
    // stay valid.
    std::vector<ANamedSymList> scopes(10);
    for (int i = 0; i < 10; ++i) {
        table.PushScope(&scopes[static_cast<size_t>(i)]);
        table.DefineSymbol(AString("depth"), AString(std::to_string(i).c_str()), 0);
    }
    // Ten pushes on a table of capacity 4 still give Top 10.
    EXPECT_EQ(table.Top(), 10);
    for (int i = 9; i >= 0; --i) {
        // Each pop uncovers the previous depth: 9 first, then 8, down to 0.
        EXPECT_STREQ(table.Find(IStr("depth"))->GetValue().Text(), std::to_string(i).c_str());
        table.PopScope();
    }
    EXPECT_EQ(table.Top(), 0);
    EXPECT_EQ(table.Find(IStr("depth")), nullptr);

    ANamedSymList twice;
    table.PushScope(&twice);
    table.PushScope(&twice);
    // Pushing one list twice counts twice, and each pop gives back one use.
    EXPECT_EQ(twice.UseCount(), 2);
    table.PopScope();
    table.PopScope();
    EXPECT_EQ(twice.UseCount(), 0);
}

TEST(SymTest, InlineAndBorrowingValuesReadAndChangeLikeOwnedOnes) {
    static const char kStable[] = "fixed";
    ANamedSymList list;
    // An inline symbol holds its value text in the same block as the symbol.
    list.Append(ANamedSym::MakeInline(IStr("a"), "inline text"));
    // A borrowing symbol reads its value from kStable, which must outlive it.
    list.Append(ANamedSym::MakeBorrowing(IStr("b"), kStable));
    list.Append(ANamedSym::MakeInline(IStr("c"), ""));
    EXPECT_EQ(Dump(list), "a=inline text,b=fixed,c=");

    // A copy owns its text; setting a value never writes into the borrowed text.
    ANamedSymList copy(list);
    // Setting a value must not write into the borrowed text: kStable still reads "fixed"
    // afterwards.
    list.Find(IStr("b"))->SetValueText("");
    // A value longer than the inline text still replaces it correctly.
    list.Find(IStr("a"))->SetValue(AString("longer than the inline text was"));
    EXPECT_STREQ(kStable, "fixed");
    EXPECT_EQ(Dump(list), "a=longer than the inline text was,b=,c=");
    // The copy was taken before these changes and keeps the earlier values, borrowed text
    // included.
    EXPECT_EQ(Dump(copy), "a=inline text,b=fixed,c=");
    AString grown(copy.Find(IStr("b"))->GetValue());
    // Growing a copy of the borrowed value must leave kStable untouched.
    grown.AppendText("!");
    EXPECT_EQ(Text(grown), "fixed!");
    EXPECT_STREQ(kStable, "fixed");
}

#ifndef VEXO_SANITIZE
// An inline symbol goes back to the pool with its text's bytes: the next symbol of the
// same text length takes the very block, and no block is left live.
TEST(SymTest, InlineSymbolsGiveBackTheirWholeBlock) {
    // Without a live symbol the pool could empty, which would upset the LiveBlocks count.
    ANamedSym* keep = new ANamedSym("keep", "");  // keeps the pool from emptying
    const size_t live = EnginePool().LiveBlocks();
    const std::string text(300, 'x');
    // 300 bytes of text; deleting the symbol must bring LiveBlocks back to the earlier count.
    ASym* first = ANamedSym::MakeInline(IStr("a"), text);
    delete first;
    EXPECT_EQ(EnginePool().LiveBlocks(), live);
    ASym* second = ANamedSym::MakeInline(IStr("b"), std::string(300, 'y'));
    // A second inline symbol whose text has the same length takes the same address.
    EXPECT_EQ(second, first);
    delete second;
    EXPECT_EQ(EnginePool().LiveBlocks(), live);
    delete keep;
}
#endif

TEST(SymListTest, AsFilledUntilAnEditOrASetValue) {
    ANamedSymList list;
    Fill(list, 3);
    // A fresh list has never been marked, and MarkFilled(false) does not mark it either.
    EXPECT_FALSE(list.AsFilled());  // never marked
    list.MarkFilled(false);
    EXPECT_FALSE(list.AsFilled());  // not releasable
    list.MarkFilled(true);
    EXPECT_TRUE(list.AsFilled());

    // Each edit to the list, whether Append or Remove, clears the mark.
    list.Append(new ANamedSym("extra", "x"));
    EXPECT_FALSE(list.AsFilled());
    list.MarkFilled(true);
    list.Remove(list.Find(IStr("extra")));
    EXPECT_FALSE(list.AsFilled());
    list.MarkFilled(true);
    // Even changing a member symbol's value, not the list itself, clears the mark.
    list.Find(IStr(Name(1).c_str()))->SetValueText("changed");
    EXPECT_FALSE(list.AsFilled());

    // Release empties the list and sets Released, which a later MarkFilled(true) clears again.
    list.Release();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.Released());
    list.MarkFilled(true);
    EXPECT_FALSE(list.Released());
}
