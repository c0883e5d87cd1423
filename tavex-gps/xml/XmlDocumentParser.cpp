#include "xml/XmlDocumentParser.h"

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/threads.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <span>

#include "io/WrittenNumber.h"
#include "xml/AttributeReferences.h"
#include "xml/ExpansionBudget.h"
#include "xml/GuessedEndCheck.h"

namespace TavexGps {

namespace {

// Network access off; no DTD loading and no entity substitution (the defaults), so that neither
// external entities nor expanded entities reach the handlers; XML_PARSE_HUGE stays off so that
// the parser's limits on entity expansion and on the size of names and texts hold.
constexpr int kParserOptions = XML_PARSE_NONET;

std::string_view Text(const xmlChar* iText) {
  return iText != nullptr ? std::string_view(reinterpret_cast<const char*>(iText)) : std::string_view();
}

// What the parser's callbacks work with. The SAX2 defaults that stay in use take the parser
// context as their argument, so every callback gets the context, and this state is its _private.
struct ParseState {
  ParseState(ByteSource& iInput, XmlElementHandler& ioHandler) : Input(iInput), Handler(ioHandler) {}

  ByteSource& Input;
  XmlElementHandler& Handler;
  // The document's own parser: while it checks an entity's replacement text, the callbacks get
  // the context of a parser of that text alone.
  xmlParserCtxtPtr Document = nullptr;
  std::vector<XmlAttribute> Attributes;
  // Attribute values that needed decoding, kept for the call that reads them.
  std::vector<std::string> DecodedValues;
  // The length of every replacement text the parser has gone through, reference by reference:
  // without substitution the parser still goes through an entity's text at each reference.
  ExpansionBudget Expansion;
  GuessedEndCheck GuessedEnd;
  InputFault Error;
  // What a handler threw: carried past the parser's own frames, and thrown again once it returns.
  std::exception_ptr Thrown;
};

// libxml2 reports an allocation that failed as an error of its own, of any level, through the
// parser's handler or, outside a parse, through the thread's. The parse that sees it fails.
thread_local bool LibraryOutOfMemory = false;

void NoteLibraryError(const xmlError& iError) {
  if (iError.code == XML_ERR_NO_MEMORY) LibraryOutOfMemory = true;
}

// Every message libxml2 has outside a parser's handler: none is written to standard error.
void NoteLibraryMessage(void*, xmlErrorPtr iError) {
  if (iError != nullptr) NoteLibraryError(*iError);
}

void IgnoreMessage(void*, const char*, ...) {}

// libxml2 makes a thread's own state at the thread's first call into it and, where it cannot, says
// so through that very state, which it then tries to make again, and so on until the stack is gone
// (xmlNewGlobalState of libxml2 2.9, whose malloc and memset the compiler made one calloc). So the
// state is made first, with room held for it and given back just before: more than glibc keeps
// in a thread's cache of small blocks, which its calloc does not look in, so that the room goes
// back to the thread's arena, where the state's calloc finds it. A calloc of the state's size is
// tried as well, for an allocator that refuses calloc however much room there is. A thread that
// cannot have either calls no further into libxml2. Only libxml2 could do more: the state's own
// calloc failing first of all still recurses there.
void MakeThreadStateOrThrow() {
  thread_local bool made = false;
  if (made || xmlIsMainThread() != 0) return;
  constexpr std::size_t kRoomBytes = 8 * sizeof(xmlGlobalState);
  void* const room = std::malloc(kRoomBytes);
  if (room == nullptr) throw std::bad_alloc();
  void* const state = std::calloc(1, sizeof(xmlGlobalState));
  std::free(state);
  std::free(room);
  if (state == nullptr || xmlGetGlobalState() == nullptr) throw std::bad_alloc();
  made = true;
}

// Sends this thread's libxml2 messages to NoteLibraryMessage.
void RouteMessagesOnThisThread() {
  xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
  xmlSetStructuredErrorFunc(nullptr, NoteLibraryMessage);
}

ParseState& StateOf(void* iContext) {
  return *static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(iContext)->_private);
}

// Where the parser stands in the document itself, also while it reads an entity's replacement
// text, whose own lines and columns the user cannot find.
XmlPosition DocumentPosition(const ParseState& iState) {
  if (iState.Document == nullptr || iState.Document->inputNr == 0) return {0, 0};
  const xmlParserInput& input = *iState.Document->inputTab[0];
  return {static_cast<std::size_t>(input.line), static_cast<std::size_t>(input.col)};
}

// The parser's message, in the user's words where the parser's own mislead.
std::string ErrorText(const xmlError& iError) {
  // The parser says "loop" also for entities that merely multiply each other's text.
  if (iError.code == XML_ERR_ENTITY_LOOP) return kExpansionRefused;
  std::string message = iError.message != nullptr ? iError.message : "malformed XML";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

// Keeps the first error of a load, placed where the parser stands in the document.
void KeepFirstError(ParseState& ioState, std::string_view iMessage) {
  if (!ioState.Error.Text.empty()) return;
  const XmlPosition position = DocumentPosition(ioState);
  ioState.Error = {.File = {}, .Line = position.Line, .Column = position.Column, .Text = std::string(iMessage)};
}

// Keeps the first error that ends the parse; warnings and namespace errors do not stop a load,
// but an allocation that failed does, whatever its level.
void RecordError(void* iContext, xmlErrorPtr iError) {
  if (iError == nullptr) return;
  NoteLibraryError(*iError);
  ParseState& state = StateOf(iContext);
  if (iError->code == XML_ERR_NO_MEMORY) {
    xmlStopParser(state.Document);
    return;
  }
  if (iError->level != XML_ERR_FATAL) return;
  KeepFirstError(state, ErrorText(*iError));
  // Nothing after the first fatal error is read. A parser of an entity's text is left to end by
  // itself: stopping it would replace the error code from which the document's parser learns
  // that it failed, and the document's parser would go on to the next reference.
  if (iContext == state.Document) xmlStopParser(state.Document);
}

// Resolves an entity reference as the parser's own handler does, counting what the reference
// expands to; past the budget the load stops with the refusal, and the reference resolves to
// nothing.
xmlEntityPtr CountedEntity(void* iContext, const xmlChar* iName) {
  xmlEntityPtr entity = xmlSAX2GetEntity(iContext, iName);
  if (entity == nullptr || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return entity;
  ParseState& state = StateOf(iContext);
  const auto documentBytes = static_cast<std::uint64_t>(std::max(xmlByteConsumed(state.Document), 0L));
  if (state.Expansion.Spend(static_cast<std::uint64_t>(std::max(entity->length, 0)), documentBytes)) return entity;
  KeepFirstError(state, kExpansionRefused);
  xmlStopParser(state.Document);
  return nullptr;
}

// Runs a callback's work; what it throws (an allocation that failed, say) stops the parse and is
// kept for Parse to throw again, since it may not pass through libxml2's own frames.
template <typename Work>
auto Guarded(void* iContext, Work iWork) -> decltype(iWork()) {
  try {
    return iWork();
  } catch (...) {
    ParseState& state = StateOf(iContext);
    if (state.Thrown == nullptr) state.Thrown = std::current_exception();
    xmlStopParser(state.Document);
    return decltype(iWork())();
  }
}

xmlEntityPtr GetEntity(void* iContext, const xmlChar* iName) {
  return Guarded(iContext, [&] { return CountedEntity(iContext, iName); });
}

// Whether an attribute value holds a reference the parser left as written. Most values are a few
// bytes, for which a look at each costs less time than a call of memchr.
bool HoldsReference(std::string_view iValue) {
  constexpr std::size_t kShortValue = 16;
  if (iValue.size() > kShortValue) return iValue.find('&') != std::string_view::npos;
  return std::any_of(iValue.begin(), iValue.end(), [](char iCharacter) { return iCharacter == '&'; });
}

void LoadElement(void* iContext, const xmlChar* iLocalName, const xmlChar* iPrefix, int iAttributeCount,
                 const xmlChar** iAttributes) {
  ParseState& state = StateOf(iContext);
  state.Attributes.clear();
  std::size_t decoded = 0;
  if (state.DecodedValues.size() < static_cast<std::size_t>(iAttributeCount)) {
    state.DecodedValues.resize(static_cast<std::size_t>(iAttributeCount));
  }
  // Five pointers an attribute: local name, prefix, URI, value and the end of the value.
  for (int i = 0; i < iAttributeCount; ++i) {
    const xmlChar** attribute = iAttributes + 5 * i;
    const auto* value = reinterpret_cast<const char*>(attribute[3]);
    std::string_view text(value, static_cast<std::size_t>(attribute[4] - attribute[3]));
    if (HoldsReference(text)) {
      // Kept in the next unused entry, made beforehand, so that no value already taken moves.
      std::string& kept = state.DecodedValues[decoded++];
      kept.clear();
      if (const char* error = ResolveAttributeReferences(iContext, GetEntity, text, kept)) KeepFirstError(state, error);
      // An element whose value was refused, or that comes after the first error, is not loaded.
      if (!state.Error.Text.empty()) return;
      text = kept;
    }
    state.Attributes.push_back({Text(attribute[1]), Text(attribute[0]), text});
  }
  if (!state.GuessedEnd.Starts(Text(iPrefix), Text(iLocalName))) {
    KeepFirstError(state, GuessedEndCheck::kBroken);
    // Stopping frees the input that the attributes point into: the element goes no further.
    xmlStopParser(state.Document);
    return;
  }
  state.Handler.StartElement(Text(iPrefix), Text(iLocalName), state.Attributes, DocumentPosition(state),
                             iContext == state.Document);
}

// libxml2 (2.9) keeps every byte of the document read since it last let go of some, and lets go
// only when its buffer is nearly used up, which with large reads it seldom is: two start tags of
// some megabytes in a row then pass its limit of 10,000,000 bytes ("Huge input lookup"), though
// each attribute value is within it. Past a megabyte, the bytes before the tag just read go here,
// at the end of its start, where nothing points into them any more.
void LetGoOfReadBytes(const ParseState& iState) {
  constexpr std::ptrdiff_t kKeptBytes = std::ptrdiff_t{1} << 20;
  xmlParserInputPtr input = iState.Document->input;
  if (input->cur - input->base <= kKeptBytes) return;
  // The document's own bytes only, not an entity's text.
  if (iState.Document->inputNr == 1 && input->buf != nullptr) xmlParserInputShrink(input);
}

void StartElement(void* iContext, const xmlChar* iLocalName, const xmlChar* iPrefix, const xmlChar*, int,
                  const xmlChar**, int iAttributeCount, int, const xmlChar** iAttributes) {
  Guarded(iContext, [&] { LoadElement(iContext, iLocalName, iPrefix, iAttributeCount, iAttributes); });
  const ParseState& state = StateOf(iContext);
  if (iContext == state.Document) LetGoOfReadBytes(state);
}

void EndElement(void* iContext, const xmlChar*, const xmlChar*, const xmlChar*) {
  Guarded(iContext, [&] {
    ParseState& state = StateOf(iContext);
    state.GuessedEnd.Ends();
    state.Handler.EndElement(iContext == state.Document);
  });
}

void StartDocument(void* iContext) {
  xmlSAX2StartDocument(iContext);
  Guarded(iContext, [&] {
    ParseState& state = StateOf(iContext);
    if (iContext == state.Document) state.Handler.StartDocument();
  });
}

void TakeCharacters(void* iContext, const xmlChar* iText, int iLength) {
  Guarded(iContext, [&] {
    ParseState& state = StateOf(iContext);
    if (iContext == state.Document && iLength > 0) {
      state.Handler.Characters(
          std::string_view(reinterpret_cast<const char*>(iText), static_cast<std::size_t>(iLength)));
    }
  });
}

// For a handler that takes text: an entity's text would be lost, unsubstituted.
void RefuseReference(void* iContext, const xmlChar*) {
  ParseState& state = StateOf(iContext);
  KeepFirstError(state, "an entity reference, which this text may not hold");
  xmlStopParser(state.Document);
}

// Refuses every external entity and DTD, whatever the document names.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

xmlSAXHandler MakeHandler() {
  xmlSAXHandler handler{};
  // The SAX2 defaults keep the internal subset's entity declarations, which well-formedness needs;
  // everything that would build a tree or report content is switched off.
  xmlSAXVersion(&handler, 2);
  handler.startDocument = StartDocument;
  handler.startElementNs = StartElement;
  handler.endElementNs = EndElement;
  handler.startElement = nullptr;
  handler.endElement = nullptr;
  handler.characters = nullptr;
  handler.ignorableWhitespace = nullptr;
  handler.cdataBlock = nullptr;
  handler.comment = nullptr;
  handler.processingInstruction = nullptr;
  handler.reference = nullptr;
  handler.warning = nullptr;
  handler.error = nullptr;
  handler.fatalError = nullptr;
  handler.serror = RecordError;
  handler.getEntity = GetEntity;
  return handler;
}

// A failed read ends the parse as the input's end does; its reason is the input's to give.
int ReadForParser(void* iState, char* oBuffer, int iLength) {
  ParseState& state = *static_cast<ParseState*>(iState);
  try {
    return static_cast<int>(state.Input.Read(std::span<char>(oBuffer, static_cast<std::size_t>(iLength))));
  } catch (...) {
    if (state.Thrown == nullptr) state.Thrown = std::current_exception();
    return -1;
  }
}

struct ContextDeleter {
  void operator()(xmlParserCtxtPtr iContext) const {
    if (iContext->myDoc != nullptr) xmlFreeDoc(iContext->myDoc);
    xmlFreeParserCtxt(iContext);
  }
};

}  // namespace

struct XmlDocumentParser::Context {
  Context(ByteSource& iInput, XmlElementHandler& ioHandler) : State(iInput, ioHandler) {
    if (!ioHandler.TakesText()) return;
    Handler.characters = TakeCharacters;
    Handler.ignorableWhitespace = TakeCharacters;
    Handler.cdataBlock = TakeCharacters;
    Handler.reference = RefuseReference;
  }

  ParseState State;
  xmlSAXHandler Handler = MakeHandler();
  std::unique_ptr<xmlParserCtxt, ContextDeleter> Parser;
};

XmlDocumentParser::XmlDocumentParser(ByteSource& iInput, XmlElementHandler& ioHandler)
    : Parsing(std::make_unique<Context>(iInput, ioHandler)) {}

XmlDocumentParser::~XmlDocumentParser() = default;

void PrepareParsing() {
  static const bool prepared = [] {
    // Threads started from now on take these handlers; this one is set here. The set-up's own
    // messages come to them too.
    xmlThrDefSetGenericErrorFunc(nullptr, IgnoreMessage);
    xmlThrDefSetStructuredErrorFunc(nullptr, NoteLibraryMessage);
    RouteMessagesOnThisThread();
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseExternalEntity);
    // The dictionaries of names set themselves up at the first one made, without a lock.
    xmlDictFree(xmlDictCreate());
    return true;
  }();
  static_cast<void>(prepared);
}

namespace {

// The parser of the document, made as xmlCreateIOParserCtxt makes it, but with what the callbacks
// need (the state, the handler) set before anything can call them. A pulling parser reads the
// document through ReadForParser; it does less bookkeeping per tag than one that is pushed chunks
// and must look ahead for each tag's end.
xmlParserCtxtPtr NewDocumentParser(ParseState& ioState, const xmlSAXHandler& iHandler) {
  std::unique_ptr<xmlParserCtxt, ContextDeleter> parser(xmlNewParserCtxt());
  if (parser == nullptr) throw std::bad_alloc();
  parser->_private = &ioState;
  ioState.Document = parser.get();
  *parser->sax = iHandler;
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateIO(ReadForParser, nullptr, &ioState, XML_CHAR_ENCODING_NONE);
  xmlParserInputPtr input =
      buffer != nullptr ? xmlNewIOInputStream(parser.get(), buffer, XML_CHAR_ENCODING_NONE) : nullptr;
  if (input == nullptr) xmlFreeParserInputBuffer(buffer);
  if (input != nullptr && inputPush(parser.get(), input) < 0) {
    xmlFreeInputStream(input);
    input = nullptr;
  }
  if (input == nullptr) {
    ioState.Document = nullptr;
    throw std::bad_alloc();
  }
  xmlCtxtUseOptions(parser.get(), kParserOptions);
  return parser.release();
}

}  // namespace

InputFault XmlDocumentParser::Parse() {
  PrepareParsing();
  MakeThreadStateOrThrow();
  ParseState& state = Parsing->State;
  Parsing->Parser.reset(NewDocumentParser(state, Parsing->Handler));
  const int result = xmlParseDocument(Parsing->Parser.get());
  if (state.Thrown != nullptr) std::rethrow_exception(state.Thrown);
  if (LibraryOutOfMemory) {
    LibraryOutOfMemory = false;
    throw std::bad_alloc();
  }
  // Any other stop before the document's end is an error, whether the parser said why or not.
  if (state.Error.Text.empty() && (result != 0 || Parsing->Parser->wellFormed == 0)) {
    KeepFirstError(state, "the XML parser stopped before the end of the document");
  }
  return state.Error;
}

void XmlDocumentParser::ConfirmGuessedEnd(std::size_t iDepth) { Parsing->State.GuessedEnd.Expect(iDepth); }

void XmlDocumentParser::Stop(std::string_view iMessage) {
  KeepFirstError(Parsing->State, iMessage);
  xmlStopParser(Parsing->State.Document);
}

std::string XmlDocumentParser::DecoderName() const {
  const xmlParserCtxt* parser = Parsing->State.Document;
  if (parser == nullptr || parser->input == nullptr || parser->input->buf == nullptr) return {};
  const xmlCharEncodingHandler* decoder = parser->input->buf->encoder;
  return decoder != nullptr && decoder->name != nullptr ? decoder->name : "";
}

// libxml2 keeps its message handlers, and its other state, per thread: a thread's state is made at
// its first use, and cannot be used when it could not be made.
void SilenceParserMessagesOnThisThread() {
  MakeThreadStateOrThrow();
  RouteMessagesOnThisThread();
}

}  // namespace TavexGps
