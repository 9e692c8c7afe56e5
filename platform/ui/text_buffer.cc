/*
 * Holds editor text in a gap buffer, with an index of line starts and an undo history. Load builds
 * both from raw bytes. Replace clamps the range, records the removed and inserted text as a Change
 * and hands the edit to Apply, which moves the gap, edits the bytes and patches the index. Line
 * starts past the edited lines are not rewritten at once; they carry the pending shift_, which
 * MoveShift settles when the next edit lands elsewhere. Undo and Redo replay Changes through
 * Apply.
 */
#include "platform/ui/text_buffer.h"

#include <algorithm>
#include <cstring>

namespace ui {

namespace {

// Room kept free after a load or a growth: typing does not reallocate.
size_t SpareRoom(size_t size) { return std::max<size_t>(4096, size / 8); }

}  // namespace

// Even an empty text has one line starting at 0; LineOf and LineEnd rely on starts_ never being
// empty.
TextBuffer::TextBuffer() : starts_{0} {}

void TextBuffer::Load(std::string_view bytes, bool* crlf) {
    // The spare room past the text becomes the gap, sitting at the end.
    size_t cap = bytes.size() + SpareRoom(bytes.size());
    std::unique_ptr<char[]> out(new char[cap]);
    std::vector<int> starts{0};
    char* w = out.get();
    bool seenBreak = false;
    bool firstCrlf = false;
    int longest = 0;
    const char* lineStart = w;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair becomes one LF, and so does a lone CR: "a\r\nb\rc" loads as "a\nb\nc"
            // with line starts 0, 2 and 4.
            bool pair = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            if (!seenBreak) firstCrlf = pair;
            seenBreak = true;
            if (pair) ++i;
            longest = std::max(longest, static_cast<int>(w - lineStart));
            *w++ = '\n';
            lineStart = w;
            starts.push_back(static_cast<int>(w - out.get()));
            continue;
        }
        *w++ = c;
    }
    longest_ = std::max(longest, static_cast<int>(w - lineStart));
    if (crlf) *crlf = firstCrlf;
    gap_ = static_cast<int>(w - out.get());
    gapLen_ = static_cast<int>(cap) - gap_;
    bytes_ = std::move(out);
    cap_ = cap;
    starts_.swap(starts);
    // No shift is pending after a load, so shiftFrom_ points past the last line.
    shiftFrom_ = LineCount();
    shift_ = 0;
    ClearUndo();
    Changed();
}

void TextBuffer::CopyOut(int from, int to, char* out) const {
    if (from >= to) return;
    // The range may straddle the gap: the part before gap_ is copied as stored, the rest from
    // beyond the gap.
    if (from < gap_) {
        int n = std::min(to, gap_) - from;
        std::memcpy(out, bytes_.get() + from, static_cast<size_t>(n));
        out += n;
        from += n;
    }
    if (from < to) std::memcpy(out, bytes_.get() + from + gapLen_, static_cast<size_t>(to - from));
}

std::string TextBuffer::Text(int from, int to) const {
    from = std::clamp(from, 0, Size());
    to = std::clamp(to, from, Size());
    std::string out(static_cast<size_t>(to - from), '\0');
    if (to > from) CopyOut(from, to, out.data());
    return out;
}

std::string_view TextBuffer::Contiguous() {
    // Moving the gap to the end leaves the whole text in one run before it.
    MoveGap(Size(), 0);
    return {bytes_.get(), static_cast<size_t>(Size())};
}

int TextBuffer::LineOf(int pos) const {
    int lo = 0;
    int hi = LineCount() - 1;
    while (lo < hi) {
        // Rounding mid up keeps lo moving. The result is the last line starting at or before pos,
        // so an LF belongs to the line it ends.
        int mid = lo + (hi - lo + 1) / 2;
        if (LineStart(mid) <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void TextBuffer::MoveGap(int pos, size_t room) {
    // A gap smaller than room is not moved but rebuilt: the text is copied into a larger buffer
    // with the new gap already at pos.
    if (static_cast<size_t>(gapLen_) < room) {
        size_t spare = room + SpareRoom(static_cast<size_t>(Size()));
        size_t cap = static_cast<size_t>(Size()) + spare;
        std::unique_ptr<char[]> grown(new char[cap]);
        CopyOut(0, pos, grown.get());
        CopyOut(pos, Size(), grown.get() + pos + spare);
        bytes_ = std::move(grown);
        cap_ = cap;
        gap_ = pos;
        gapLen_ = static_cast<int>(spare);
        return;
    }
    char* b = bytes_.get();
    // Moving the gap left copies the bytes from pos to gap_ up past it; moving it right copies the
    // bytes after the gap down.
    if (pos < gap_)
        std::memmove(b + pos + gapLen_, b + pos, static_cast<size_t>(gap_ - pos));
    else if (pos > gap_)
        std::memmove(b + gap_, b + gap_ + gapLen_, static_cast<size_t>(pos - gap_));
    gap_ = pos;
}

void TextBuffer::MoveShift(int line) {
    // The lines between the old and the new shiftFrom_ take or give back the pending shift, so
    // that only lines from `line` on carry it.
    if (shift_ != 0) {
        for (int i = shiftFrom_; i < line; ++i) starts_[static_cast<size_t>(i)] += shift_;
        for (int i = line; i < shiftFrom_; ++i) starts_[static_cast<size_t>(i)] -= shift_;
    }
    shiftFrom_ = line;
}

void TextBuffer::Apply(int from, int to, std::string_view text) {
    int first = LineOf(from);
    int last = LineOf(to);
    // With the gap at from, widening it by to - from swallows the removed bytes; the second
    // MoveGap then makes room for the insert.
    MoveGap(from, 0);
    gapLen_ += to - from;
    MoveGap(from, text.size());
    if (!text.empty()) std::memcpy(bytes_.get() + gap_, text.data(), text.size());
    gap_ += static_cast<int>(text.size());
    gapLen_ -= static_cast<int>(text.size());

    MoveShift(first + 1);
    auto at = starts_.begin() + first + 1;
    at = starts_.erase(at, starts_.begin() + last + 1);
    std::vector<int> added;
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] == '\n') added.push_back(from + static_cast<int>(k) + 1);
    starts_.insert(at, added.begin(), added.end());
    shiftFrom_ = first + 1 + static_cast<int>(added.size());
    shift_ += static_cast<int>(text.size()) - (to - from);
    // Only the edited lines are measured, so longest_ never shrinks when a long line is shortened
    // or removed.
    for (int line = first; line < shiftFrom_; ++line)
        longest_ = std::max(longest_, LineEnd(line) - LineStart(line));
}

bool TextBuffer::Join(Change& before, const Change& next) {
    int size = static_cast<int>(next.removed.size());
    // Typing on: an insert-only change starting where the earlier insert ended is appended to it.
    if (next.removed.empty() && before.pos + static_cast<int>(before.inserted.size()) == next.pos) {
        before.inserted += next.inserted;  // typing on
        return true;
    }
    if (!next.inserted.empty() || !before.inserted.empty()) return false;
    // Deleting backwards: in "abc", deleting "c" at 2 and then "b" at 1 gives one change removing
    // "bc" at 1.
    if (next.pos + size == before.pos) {  // deleting backwards
        before.pos = next.pos;
        before.removed.insert(0, next.removed);
        return true;
    }
    if (next.pos == before.pos) {  // deleting forwards
        before.removed += next.removed;
        return true;
    }
    return false;
}

void TextBuffer::Replace(int from, int to, std::string_view text, bool typed) {
    from = std::clamp(from, 0, Size());
    to = std::clamp(to, from, Size());
    if (from == to && text.empty()) return;
    // The removed text is read before Apply overwrites it, so Undo can put it back.
    Change change{from, Text(from, to), std::string(text)};
    Apply(from, to, text);
    redo_.clear();
    if (groupDepth_ > 0) {
        // The group's first edit opens one step, and later edits in the group append to it.
        if (!groupOpen_) undo_.emplace_back();
        groupOpen_ = true;
        undo_.back().changes.push_back(std::move(change));
        typedLast_ = false;
    } else {
        // Only a typed edit straight after a typed step may join it, and it is compared with that
        // step's last change.
        Change* before = typed && typedLast_ && !undo_.empty() && undo_.back().typed
                             ? &undo_.back().changes.back()
                             : nullptr;
        if (!before || !Join(*before, change)) {
            Step step;
            step.typed = typed;
            step.changes.push_back(std::move(change));
            undo_.push_back(std::move(step));
        }
        typedLast_ = typed;
    }
    Changed();
}

void TextBuffer::BeginGroup() {
    // Only the outermost BeginGroup starts a new step.
    if (groupDepth_++ == 0) groupOpen_ = false;
}

void TextBuffer::EndGroup() {
    if (groupDepth_ > 0) --groupDepth_;
}

int TextBuffer::Undo() {
    if (undo_.empty()) return -1;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    int caret = 0;
    // Changes are undone newest first, each putting `removed` back over the span its insert took.
    // The caret ends after the text restored by the earliest change.
    for (auto c = step.changes.rbegin(); c != step.changes.rend(); ++c) {
        Apply(c->pos, c->pos + static_cast<int>(c->inserted.size()), c->removed);
        caret = c->pos + static_cast<int>(c->removed.size());
    }
    redo_.push_back(std::move(step));
    typedLast_ = false;
    Changed();
    return caret;
}

int TextBuffer::Redo() {
    if (redo_.empty()) return -1;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    int caret = 0;
    for (const Change& c : step.changes) {
        Apply(c.pos, c.pos + static_cast<int>(c.removed.size()), c.inserted);
        caret = c.pos + static_cast<int>(c.inserted.size());
    }
    undo_.push_back(std::move(step));
    typedLast_ = false;
    Changed();
    return caret;
}

void TextBuffer::ClearUndo() {
    undo_.clear();
    redo_.clear();
    typedLast_ = false;
}

}  // namespace ui
