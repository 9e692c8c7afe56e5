#pragma once

/// Token kinds of DSM model text. The keywords come first (up to Pragma) and
/// the kinds that may name something end at Identifier.
enum class DsmToken : int {
    Object,
    Class,  // never produced: "class" scans as Object
    Parent,
    State,
    Process,
    Flow,
    From,
    To,
    Events,
    Action,
    End,
    Foreign,
    Literal,
    Import,
    Namespace,
    Pragma,
    LanguageKeyword,
    Mapping,  // never produced
    Identifier,
    Colon,
    Semi,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Comma,
    Equal,
    RightArrow,
    DoubleLBrace,
    DoubleRBrace,
    StrLiteral,
    Eof,
    LineComment,
    MarginComment,
    MultilineText,
    Unknown,
};

static_assert(static_cast<int>(DsmToken::Unknown) < 64, "a token kind fits a bit of a word");

/// Name of a token kind ("object", "semi", ...) as parser messages print it.
const char* DsmTokenKindName(DsmToken kind);

class CharSet;

/// Cuts DSM text held in memory into tokens. The text is copied; one token buffer
/// of the text's size receives token texts, so scanning allocates nothing per token.
class ScannerForDsmText {
public:
    ScannerForDsmText(const char* text, int skipComments, int allowAda, int allowCxx,
                      int allowJava);
    virtual ~ScannerForDsmText();
    ScannerForDsmText(const ScannerForDsmText&) = delete;
    ScannerForDsmText& operator=(const ScannerForDsmText&) = delete;

    /// Scans a new text with the same flags; grows the buffers only when needed.
    void Reset(const char* text);
    void Reset(const char* text, int length);

    /// Advances past the current token and answers the kind of the next one.
    DsmToken NextToken();

    /// Text of the current token in the token buffer, valid until the next call;
    /// "<eof>" at the end of the text. A trailing CR is dropped, except from braced text.
    const char* TokenText(int stripQuotes, int unescape);

    /// Kind of a scanned word: a keyword kind (Object to Pragma), LanguageKeyword
    /// when refused, else Identifier.
    DsmToken ClassifyWord(const char* word);

    DsmToken TokenKind() const { return kind_; }
    int TokenStart() const { return current_; }
    int TokenLength() const { return tokenLength_; }
    /// True when the current token is the end of a braced text that never closes: it
    /// stands where the text opens.
    bool UnclosedText() const { return unclosedText_ != 0; }

    /// The text being scanned and its length.
    const char* Text() const { return text_; }
    int TextLength() const { return textLength_; }

    /// Line feeds in the text before the offset; cheap for offsets that only grow.
    int LineFeedsBefore(int offset);

private:
    void Load(const char* text, int length);
    DsmToken ClassifyRange(const char* word, int length);

    // The character classes, looked up once rather than for every token.
    const CharSet& blank_;
    const CharSet& wordStart_;
    const CharSet& wordPart_;
    char* text_ = nullptr;
    char* tokenBuffer_ = nullptr;
    int size_ = 0;  // buffer size: room for the text and its NUL
    int textLength_ = 0;
    int current_ = 0;
    int tokenLength_ = 0;
    DsmToken kind_ = DsmToken::Unknown;
    int skipComments_ = 0;
    int inMultilineText_ = 0;
    int unclosedText_ = 0;
    int allowAda_ = 1;
    int allowCxx_ = 1;
    int allowJava_ = 1;
    int lfOffset_ = 0;  // LineFeedsBefore cache
    int lfCount_ = 0;
};
