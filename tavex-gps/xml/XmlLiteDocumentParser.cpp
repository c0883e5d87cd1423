#include <windows.h>
#include <xmllite.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "WindowsText.h"
#include "io/WrittenNumber.h"
#include "xml/ExpansionBudget.h"
#include "xml/GuessedEndCheck.h"
#include "xml/XmlDocumentParser.h"
#include "xml/XmlLiteErrors.h"
#include "xml/XmlLiteHeap.h"
#include "xml/XmlLiteStream.h"

namespace TavexGps {

namespace {

// How many entity references a document may expand in all; past it the reader fails with
// SC_E_MAXENTITYEXPANSION, so that entities that multiply each other's text are refused. The
// reader counts references, not what they expand to: that is bounded as on Linux, by the text the
// reader hands over (ExpansionBudget).
constexpr LONG_PTR kMaxEntityExpansion = 100000;

// The longest attribute value, in UTF-8, that a document may hold: libxml2's limit on Linux
// (XML_MAX_TEXT_LENGTH), so that a document read on one system is read on the other.
constexpr std::size_t kMaxAttributeValueBytes = 10000000;
constexpr const char* kAttributeValueTooLong =
    "AttValue length too long: an attribute value may hold at most 10000000 bytes";

constexpr std::string_view kNamespaceDeclarations = "http://www.w3.org/2000/xmlns/";

using CreateReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// MinGW has XmlLite's header but no import library, so the reader's factory is looked up in the
// system's DLL, once for the process: the system's own, never one of that name that lies beside
// the program or in the current directory.
CreateReaderFunction ReaderFactory() {
  static const CreateReaderFunction factory = [] {
    const HMODULE library = LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return CreateReaderFunction{nullptr};
    return reinterpret_cast<CreateReaderFunction>(reinterpret_cast<void*>(GetProcAddress(library, "CreateXmlReader")));
  }();
  return factory;
}

template <typename Getter>
std::size_t AppendText(Getter iGet, std::string& oText) {
  const WCHAR* text = nullptr;
  UINT length = 0;
  const std::size_t start = oText.size();
  if (SUCCEEDED(iGet(&text, &length)) && text != nullptr) StandIn::AppendUtf8(text, length, oText);
  return oText.size() - start;
}

bool CaseInsensitiveEqual(std::string_view iLeft, std::string_view iRight) {
  if (iLeft.size() != iRight.size()) return false;
  for (std::size_t i = 0; i < iLeft.size(); ++i) {
    const auto left = static_cast<unsigned char>(iLeft[i]);
    const auto right = static_cast<unsigned char>(iRight[i]);
    if ((left | 0x20) != (right | 0x20)) return false;
  }
  return true;
}

// The names and values of one element, in one buffer that holds their UTF-8 texts, and the spans
// of each in it, so that no text moves once the views are made.
struct ElementTexts {
  struct Span {
    std::size_t Begin;
    std::size_t Length;
  };
  struct AttributeSpans {
    Span NamespaceUri;
    Span Prefix;
    Span LocalName;
    Span Value;
  };
  std::string Buffer;
  std::vector<AttributeSpans> Attributes;
  std::vector<XmlAttribute> Views;

  std::string_view View(Span iSpan) const { return std::string_view(Buffer).substr(iSpan.Begin, iSpan.Length); }

  // Whether two attributes have one name: one local name in one namespace. Not every XmlLite
  // (wine's, say) refuses such a tag itself.
  bool HasRepeatedName() const {
    for (std::size_t i = 0; i < Attributes.size(); ++i) {
      for (std::size_t j = i + 1; j < Attributes.size(); ++j) {
        if (View(Attributes[i].LocalName) == View(Attributes[j].LocalName) &&
            View(Attributes[i].NamespaceUri) == View(Attributes[j].NamespaceUri)) {
          return true;
        }
      }
    }
    return false;
  }
};

}  // namespace

struct XmlDocumentParser::Context {
  Context(ByteSource& iInput, XmlElementHandler& ioHandler) : Stream(iInput), Handler(ioHandler) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context() {
    if (Reader != nullptr) Reader->Release();
  }

  // Declared before the reader, which it outlives.
  XmlLiteHeap Memory;
  XmlLiteStream Stream;
  XmlElementHandler& Handler;
  IXmlReader* Reader = nullptr;
  ElementTexts Element;
  std::string DeclaredEncoding;
  bool DocumentStarted = false;
  bool RootSeen = false;
  // Only a DTD declares entities; without one, what references expand to is no longer than they are.
  bool DtdSeen = false;
  ExpansionBudget Expansion;
  GuessedEndCheck GuessedEnd;
  InputFault Error;

  XmlPosition Position() const {
    UINT line = 0;
    UINT column = 0;
    if (Reader != nullptr) {
      Reader->GetLineNumber(&line);
      Reader->GetLinePosition(&column);
    }
    // Before the reader has read a character it stands at line 0; messages count from 1.
    return {std::max<std::size_t>(line, 1), std::max<std::size_t>(column, 1)};
  }

  void KeepFirstError(std::string_view iMessage) { KeepErrorAt(Position(), iMessage); }
  void KeepErrorAt(XmlPosition iPosition, std::string_view iMessage) {
    if (!Error.Text.empty()) return;
    Error = {.File = {}, .Line = iPosition.Line, .Column = iPosition.Column, .Text = std::string(iMessage)};
  }

  bool Start(std::string& oError);
  void StartDocument() {
    if (DocumentStarted) return;
    DocumentStarted = true;
    Handler.StartDocument();
  }
  void ReadDeclaration();
  void ReportElement();
  void CountText();
  // Counts iLength units of text that the reader handed over; false, with the refusal kept, once
  // past the budget.
  bool Spend(std::size_t iLength) {
    if (Expansion.Spend(iLength, Stream.BytesRead())) return true;
    KeepFirstError(kExpansionRefused);
    return false;
  }
};

// The text of a text node, read in chunks so that an expansion past the budget is refused before
// it is whole.
void XmlDocumentParser::Context::CountText() {
  WCHAR chunk[4096];
  UINT read = 0;
  while (Reader->ReadValueChunk(chunk, sizeof chunk / sizeof chunk[0], &read) == S_OK && read > 0) {
    if (!Spend(read)) return;
  }
}

bool XmlDocumentParser::Context::Start(std::string& oError) {
  const CreateReaderFunction factory = ReaderFactory();
  const HRESULT made = factory != nullptr
                           ? factory(__uuidof(IXmlReader), reinterpret_cast<void**>(&Reader), Memory.Allocator())
                           : E_FAIL;
  if (made == E_OUTOFMEMORY) throw std::bad_alloc();
  if (FAILED(made)) {
    oError = "cannot start the XML parser (xmllite.dll)";
    return false;
  }
  // DTDs are read, for their entities and default attributes, but with no resolver nothing
  // outside the document is ever opened.
  Reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
  Reader->SetProperty(XmlReaderProperty_XmlResolver, 0);
  Reader->SetProperty(XmlReaderProperty_MaxEntityExpansion, kMaxEntityExpansion);
  if (FAILED(Reader->SetInput(static_cast<IStream*>(&Stream)))) {
    oError = "cannot start the XML parser on the input";
    return false;
  }
  return true;
}

void XmlDocumentParser::Context::ReadDeclaration() {
  for (HRESULT result = Reader->MoveToFirstAttribute(); result == S_OK; result = Reader->MoveToNextAttribute()) {
    std::string name;
    AppendText([this](const WCHAR** oText, UINT* oLength) { return Reader->GetLocalName(oText, oLength); }, name);
    if (name != "encoding") continue;
    AppendText([this](const WCHAR** oText, UINT* oLength) { return Reader->GetValue(oText, oLength); },
               DeclaredEncoding);
  }
  Reader->MoveToElement();
}

void XmlDocumentParser::Context::ReportElement() {
  RootSeen = true;
  const XmlPosition position = Position();
  const bool empty = Reader->IsEmptyElement() != FALSE;
  Element.Buffer.clear();
  Element.Attributes.clear();
  const auto add = [this](HRESULT (STDMETHODCALLTYPE IXmlReader::*iGet)(const WCHAR**, UINT*)) {
    const std::size_t begin = Element.Buffer.size();
    const std::size_t length = AppendText(
        [this, iGet](const WCHAR** oText, UINT* oLength) { return (Reader->*iGet)(oText, oLength); }, Element.Buffer);
    return ElementTexts::Span{begin, length};
  };
  const ElementTexts::Span prefix = add(&IXmlReader::GetPrefix);
  const ElementTexts::Span localName = add(&IXmlReader::GetLocalName);
  for (HRESULT result = Reader->MoveToFirstAttribute(); result == S_OK; result = Reader->MoveToNextAttribute()) {
    const ElementTexts::Span attributeUri = add(&IXmlReader::GetNamespaceUri);
    // Namespace declarations are not attributes to the handler, as with libxml2.
    if (Element.View(attributeUri) == kNamespaceDeclarations) {
      Element.Buffer.resize(attributeUri.Begin);
      continue;
    }
    const ElementTexts::Span attributePrefix = add(&IXmlReader::GetPrefix);
    const ElementTexts::Span attributeName = add(&IXmlReader::GetLocalName);
    const ElementTexts::Span value = add(&IXmlReader::GetValue);
    if (value.Length > kMaxAttributeValueBytes) {
      KeepFirstError(kAttributeValueTooLong);
      return;
    }
    if (DtdSeen && !Spend(value.Length)) return;
    Element.Attributes.push_back({attributeUri, attributePrefix, attributeName, value});
  }
  Reader->MoveToElement();
  if (Element.HasRepeatedName()) {
    KeepFirstError(XmlLiteErrorText(WC_E_UNIQUEATTRIBUTE));
    return;
  }
  Element.Views.clear();
  for (const ElementTexts::AttributeSpans& attribute : Element.Attributes) {
    Element.Views.push_back(
        {Element.View(attribute.Prefix), Element.View(attribute.LocalName), Element.View(attribute.Value)});
  }
  // An element that breaks the guess goes to no handler, as with libxml2, whose stop frees it.
  if (!GuessedEnd.Starts(Element.View(prefix), Element.View(localName))) {
    KeepFirstError(GuessedEndCheck::kBroken);
    return;
  }
  // The reader gives the replacement texts of entities as if they stood in the document, and
  // says nothing of where they came from.
  Handler.StartElement(Element.View(prefix), Element.View(localName), Element.Views, position, true);
  if (empty && Error.Text.empty()) {
    GuessedEnd.Ends();
    Handler.EndElement(true);
  }
}

XmlDocumentParser::XmlDocumentParser(ByteSource& iInput, XmlElementHandler& ioHandler)
    : Parsing(std::make_unique<Context>(iInput, ioHandler)) {}

XmlDocumentParser::~XmlDocumentParser() = default;

void XmlDocumentParser::ConfirmGuessedEnd(std::size_t iDepth) { Parsing->GuessedEnd.Expect(iDepth); }

InputFault XmlDocumentParser::Parse() {
  std::string error;
  if (!Parsing->Start(error)) return TextFault(error);
  Context& context = *Parsing;
  XmlNodeType type = XmlNodeType_None;
  HRESULT result = S_OK;
  while (context.Error.Text.empty() && (result = context.Reader->Read(&type)) == S_OK) {
    // Wine's reader gives the same text node for ever at an end inside the root element.
    if (context.Stream.ReadPastTheEnd()) break;
    if (type == XmlNodeType_XmlDeclaration) {
      context.ReadDeclaration();
      continue;
    }
    context.StartDocument();
    if (type == XmlNodeType_Element) {
      context.ReportElement();
    } else if (type == XmlNodeType_EndElement) {
      context.GuessedEnd.Ends();
      context.Handler.EndElement(true);
    } else if (type == XmlNodeType_DocumentType) {
      context.DtdSeen = true;
    } else if (context.DtdSeen && (type == XmlNodeType_Text || type == XmlNodeType_Whitespace)) {
      context.CountText();
    }
  }
  if (context.Stream.ReadThrew() != nullptr) std::rethrow_exception(context.Stream.ReadThrew());
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
  // A document the reader cannot decode fails before its first node: what the handler makes of
  // the encoding (apply refuses some) comes before the reader's own word.
  context.StartDocument();
  // Where the reader stood when it ran out of input or met a NUL says little: the place is the
  // end of the input, or the NUL's.
  if (context.Error.Text.empty() && context.Stream.FirstNul() && (FAILED(result) || context.Stream.ReadPastTheEnd())) {
    context.KeepErrorAt(*context.Stream.FirstNul(), XmlLiteErrorText(static_cast<std::uint32_t>(WC_E_XMLCHARACTER)));
  }
  if (context.Error.Text.empty() &&
      (context.Stream.ReadPastTheEnd() || static_cast<std::uint32_t>(result) == MX_E_INPUTEND)) {
    context.KeepErrorAt(context.Stream.End(), XmlLiteErrorText(static_cast<std::uint32_t>(MX_E_INPUTEND)));
  }
  // The reader names the character it missed where the input ends in the middle of a tag.
  if (context.Error.Text.empty() && FAILED(result) && context.Stream.InputEnded() &&
      context.Position() == context.Stream.End()) {
    context.KeepFirstError("the document ends inside a tag");
  }
  if (context.Error.Text.empty() && FAILED(result))
    context.KeepFirstError(XmlLiteErrorText(static_cast<std::uint32_t>(result)));
  // A document with no element at all ends without an error from the reader.
  if (context.Error.Text.empty() && !context.RootSeen) context.KeepFirstError("the document has no root element");
  return context.Error;
}

void XmlDocumentParser::Stop(std::string_view iMessage) { Parsing->KeepFirstError(iMessage); }

std::string XmlDocumentParser::DecoderName() const {
  const unsigned char* first = Parsing->Stream.FirstBytes();
  const std::size_t count = Parsing->Stream.FirstBytesRead();
  // A byte order mark of UTF-16, or the "<" of a document in UTF-16 without one.
  if (count >= 2 && ((first[0] == 0xFF && first[1] == 0xFE) || (first[0] == 0xFE && first[1] == 0xFF) ||
                     (first[0] == 0 && first[1] == '<') || (first[0] == '<' && first[1] == 0))) {
    return "UTF-16";
  }
  const std::string& declared = Parsing->DeclaredEncoding;
  if (declared.empty() || CaseInsensitiveEqual(declared, "UTF-8")) return {};
  return declared;
}

// XmlLite needs no set-up, and writes no messages of its own.
void PrepareParsing() {}

void SilenceParserMessagesOnThisThread() {}

}  // namespace TavexGps
