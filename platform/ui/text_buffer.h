#pragma once
// The text of an editor as bytes, one character per byte and one LF per line
// break, with an index of line starts and an undo history. Bytes sit in a gap
// buffer and line starts past the last edit carry one pending shift, so an
// edit costs its own size plus the distance from the edit before. Qt-free.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class TextBuffer {
public:
    TextBuffer();

    /// Replaces the whole text by the bytes, each CR LF and lone CR turned
    /// into LF; `crlf` tells whether the first line break was CR LF. The
    /// undo history is cleared.
    void Load(std::string_view bytes, bool* crlf = nullptr);

    int Size() const { return static_cast<int>(cap_) - gapLen_; }
    char At(int pos) const { return bytes_[static_cast<size_t>(pos < gap_ ? pos : pos + gapLen_)]; }
    std::string Text(int from, int to) const;
    std::string Text() const { return Text(0, Size()); }
    /// The whole text in one piece; valid until the next edit.
    std::string_view Contiguous();

    int LineCount() const { return static_cast<int>(starts_.size()); }
    /// Lines count from 0.
    int LineStart(int line) const {
        auto i = static_cast<size_t>(line);
        return starts_[i] + (line >= shiftFrom_ ? shift_ : 0);
    }
    /// The position of the line's LF, or the end of the text for the last line.
    int LineEnd(int line) const {
        return line + 1 < LineCount() ? LineStart(line + 1) - 1 : Size();
    }
    int LineOf(int pos) const;
    /// The most bytes a line has held since the text was loaded.
    int LongestLine() const { return longest_; }

    /// Replaces [from, to) by `text`, one undo step of its own unless inside
    /// a group; a typed edit that goes on from the typed edit before (typing
    /// on after it, deleting on before or after it) joins its step.
    void Replace(int from, int to, std::string_view text, bool typed = false);
    /// The edits between the two calls undo as one step; groups nest.
    void BeginGroup();
    void EndGroup();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    /// Each returns the caret after the step (the end of the text it put
    /// back), or -1 when there was none.
    int Undo();
    int Redo();
    void ClearUndo();

    /// Called after every change of the text, loading included.
    std::function<void()> onChanged;

private:
    struct Change {
        int pos;
        std::string removed;
        std::string inserted;
    };
    struct Step {
        std::vector<Change> changes;
        bool typed = false;
    };

    /// Merges a typed change into the one before when it goes on from it.
    static bool Join(Change& before, const Change& next);
    void Apply(int from, int to, std::string_view text);
    void CopyOut(int from, int to, char* out) const;
    void MoveGap(int pos, size_t room);
    void MoveShift(int line);
    void Changed() {
        if (onChanged) onChanged();
    }

    // Left uninitialised: a long text is written once, not cleared first.
    std::unique_ptr<char[]> bytes_;
    size_t cap_ = 0;
    int gap_ = 0;
    int gapLen_ = 0;
    // Line i starts at starts_[i], plus shift_ when i >= shiftFrom_.
    std::vector<int> starts_;
    int shiftFrom_ = 1;
    int shift_ = 0;
    int longest_ = 0;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    int groupDepth_ = 0;
    bool groupOpen_ = false;  // the group's step is on undo_ already
    bool typedLast_ = false;  // the last step may take more typing
};

}  // namespace ui
