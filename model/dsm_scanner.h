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

/// Cuts DSM text held in memory into tokens. The text is copied, or scanned in place
/// where its holder keeps it; one token buffer of the text's size receives token
/// texts, so scanning allocates nothing per token.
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
    /// Scans text[0, length) where it lies: text[length] must be NUL and the bytes must
    /// stay as they are until the next Reset or ScanInPlace. With lineByLine the text is
    /// lines that each end in '\n' and open no braced text, each scanned as if it were
    /// the whole text (a quoted string ends with its line), and TokenLineFeeds and
    /// TokenLineStart place each token.
    void ScanInPlace(const char* text, int length, bool lineByLine);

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
    bool UnclosedText() const { return kind_ == DsmToken::Eof && unclosedText_ != 0; }

    /// The text being scanned and its length.
    const char* Text() const { return text_; }
    int TextLength() const { return textLength_; }

    /// Line feeds in the text before the offset; cheap for offsets that only grow.
    int LineFeedsBefore(int offset);
    /// For a text scanned line by line: the line feeds before the current token and
    /// the offset its line starts at.
    int TokenLineFeeds() const { return lineFeeds_; }
    int TokenLineStart() const { return lineStart_; }

private:
    void Load(const char* text, int length);
    void Restart(int length);
    DsmToken ScanBracedText();
    DsmToken ScanString(const char* p);
    const char* CommentEnd(const char* p) const;
    DsmToken ScanComment(const char* p);
    DsmToken ClassifyToken(const char* p);
    DsmToken RunToBlank(const char* p);
    DsmToken ClassifyRange(const char* word, int length);

    const char* text_ = nullptr;  // ownText_ or a text scanned in place
    char* ownText_ = nullptr;
    char* tokenBuffer_ = nullptr;
    int ownSize_ = 0;    // room for a copied text and its NUL
    int tokenSize_ = 0;  // room for the text and its NUL
    int textLength_ = 0;
    int current_ = 0;
    int tokenLength_ = 0;
    DsmToken kind_ = DsmToken::Unknown;
    int skipComments_ = 0;
    // What the next token's scan must first do.
    enum class Pending : unsigned char { kNone, kBracedText, kLineEnded };
    Pending pending_ = Pending::kNone;
    int unclosedText_ = 0;  // meaningful for an Eof token only
    int allowAda_ = 1;
    int allowCxx_ = 1;
    int allowJava_ = 1;
    bool plainNames_ = true;  // no language's keywords refused
    bool lineByLine_ = false;
    int lfOffset_ = 0;  // LineFeedsBefore cache
    int lfCount_ = 0;
    // Line feeds before the current token and where its line begins, counted as blanks
    // are skipped; exact for texts scanned line by line, where only an open string
    // (kLineEnded) spans a line end.
    int lineFeeds_ = 0;
    int lineStart_ = 0;
};
