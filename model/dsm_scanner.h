#pragma once

/// Token kinds of DSM model text; the values are those printed in parser messages.
enum DsmTokenKind : int {
    kDsmObject = 0,
    kDsmClass = 1,  // never produced: "class" scans as kDsmObject
    kDsmParent = 2,
    kDsmState = 3,
    kDsmProcess = 4,
    kDsmFlow = 5,
    kDsmFrom = 6,
    kDsmTo = 7,
    kDsmEvents = 8,
    kDsmAction = 9,
    kDsmEnd = 10,
    kDsmForeign = 11,
    kDsmLiteral = 12,
    kDsmImport = 13,
    kDsmNamespace = 14,
    kDsmPragma = 15,
    kDsmLanguageKeyword = 16,
    kDsmMapping = 17,  // never produced
    kDsmIdentifier = 18,
    kDsmColon = 19,
    kDsmSemi = 20,
    kDsmLeftParen = 21,
    kDsmRightParen = 22,
    kDsmLeftBracket = 23,
    kDsmRightBracket = 24,
    kDsmComma = 25,
    kDsmEqual = 26,
    kDsmRightArrow = 27,
    kDsmDoubleLBrace = 28,
    kDsmDoubleRBrace = 29,
    kDsmStrLiteral = 30,
    kDsmEof = 31,
    kDsmLineComment = 32,
    kDsmMarginComment = 33,
    kDsmMultilineText = 34,
    kDsmUnknown = 35,
};

/// Name of a token kind ("object", "semi", ...); "unknown" for a kind out of range.
const char* DsmTokenKindName(int kind);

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
    int NextToken();

    /// Text of the current token in the token buffer, valid until the next call;
    /// "<eof>" at the end of the text.
    const char* TokenText(int stripQuotes, int unescape);

    /// Kind of a scanned word: a keyword kind (0 to 15), 16 when refused, else 18.
    int ClassifyWord(const char* word);

    int TokenKind() const { return kind_; }
    int TokenStart() const { return current_; }
    int TokenLength() const { return tokenLength_; }

    /// The text being scanned and its length.
    const char* Text() const { return text_; }
    int TextLength() const { return textLength_; }

    /// Line feeds in the text before the offset; cheap for offsets that only grow.
    int LineFeedsBefore(int offset);

private:
    void Load(const char* text, int length);
    void ScanToken();
    int ClassifyRange(const char* word, int length);

    char* text_ = nullptr;
    char* tokenBuffer_ = nullptr;
    int size_ = 0;          // buffer size: room for the text and its NUL
    int textLength_ = 0;
    int current_ = 0;
    int tokenLength_ = 0;
    int kind_ = kDsmUnknown;
    int skipComments_ = 0;
    int inMultilineText_ = 0;
    int allowAda_ = 1;
    int allowCxx_ = 1;
    int allowJava_ = 1;
    int lfOffset_ = 0;      // LineFeedsBefore cache
    int lfCount_ = 0;
};
