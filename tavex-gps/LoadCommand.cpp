#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BlockLoader.h"
#include "CommandSetup.h"
#include "Commands.h"
#include "ExitStatus.h"

namespace TavexGps {

namespace {

constexpr std::size_t kChunkSize = std::size_t{256} << 10;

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
  explicit ParseState(BlockLoader& iLoader) : Loader(iLoader) {}

  BlockLoader& Loader;
  std::vector<BlockLoader::Attribute> Attributes;
  // Attribute values that needed decoding, kept for the call that reads them.
  std::vector<std::string> DecodedValues;
  std::string Error;
};

// Without entity substitution the parser hands over an attribute value that holds a reference as
// written ("&name;", and "&#38;" for an ampersand); this makes it the value the document means, with
// the parser's own limits on entity expansion. Returns the decoded text, kept in the next unused
// entry of ioKept, which the caller made large enough beforehand so that no kept text moves.
std::string_view DecodeReferences(void* iContext, std::string_view iValue, std::vector<std::string>& ioKept,
                                  std::size_t& ioUsed) {
  xmlChar* decoded = xmlStringLenDecodeEntities(static_cast<xmlParserCtxtPtr>(iContext),
                                                reinterpret_cast<const xmlChar*>(iValue.data()),
                                                static_cast<int>(iValue.size()), XML_SUBSTITUTE_REF, 0, 0, 0);
  std::string& kept = ioKept[ioUsed++];
  kept.assign(decoded != nullptr ? reinterpret_cast<const char*>(decoded) : "");
  xmlFree(decoded);
  return kept;
}

ParseState& StateOf(void* iContext) {
  return *static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(iContext)->_private);
}

void StartElement(void* iContext, const xmlChar* iLocalName, const xmlChar* iPrefix, const xmlChar*, int,
                  const xmlChar**, int iAttributeCount, int, const xmlChar** iAttributes) {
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
    if (text.find('&') != std::string_view::npos) text = DecodeReferences(iContext, text, state.DecodedValues, decoded);
    state.Attributes.push_back({Text(attribute[1]), Text(attribute[0]), text});
  }
  const BlockLoader::Position position{static_cast<std::size_t>(xmlSAX2GetLineNumber(iContext)),
                                       static_cast<std::size_t>(xmlSAX2GetColumnNumber(iContext))};
  state.Loader.StartElement(Text(iPrefix), Text(iLocalName), state.Attributes, position);
}

void EndElement(void* iContext, const xmlChar*, const xmlChar*, const xmlChar*) {
  StateOf(iContext).Loader.EndElement();
}

// Keeps the first error that ends the parse and stops there; warnings and namespace errors do not
// stop a load.
void RecordError(void* iContext, xmlErrorPtr iError) {
  ParseState& state = StateOf(iContext);
  if (iError == nullptr || iError->level != XML_ERR_FATAL || !state.Error.empty()) return;
  std::string message = iError->message != nullptr ? iError->message : "malformed XML";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  state.Error = std::to_string(iError->line) + ":" + std::to_string(iError->int2) + ": " + message;
  // Nothing after the first fatal error is read.
  xmlStopParser(static_cast<xmlParserCtxtPtr>(iContext));
}

// Refuses every external entity and DTD, whatever the document names.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

xmlSAXHandler MakeHandler() {
  xmlSAXHandler handler{};
  // The SAX2 defaults keep the internal subset's entity declarations, which well-formedness needs;
  // everything that would build a tree or report content is switched off.
  xmlSAXVersion(&handler, 2);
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
  return handler;
}

// The input as the parser reads it: taken from the file in large blocks, handed out in the
// smaller pieces the parser asks for, with the progress line brought up to date at each block.
struct ParserInput {
  InputFile& Input;
  Progress& Shown;
  const BlockLoader& Loader;
  std::vector<char> Block = std::vector<char>(kChunkSize);
  std::size_t Next = 0;
  std::size_t End = 0;
};

// A failed read ends the input here; the command reports the read error rather than the early
// end the parser then finds.
int ReadForParser(void* iInput, char* oBuffer, int iLength) {
  ParserInput& input = *static_cast<ParserInput*>(iInput);
  if (input.Next == input.End) {
    input.Next = 0;
    input.End = input.Input.Read(input.Block);
    input.Shown.Update(input.Input.BytesRead(), input.Loader.BlocksLoaded());
  }
  const std::size_t count = std::min(static_cast<std::size_t>(iLength), input.End - input.Next);
  std::memcpy(oBuffer, input.Block.data() + input.Next, count);
  input.Next += count;
  return static_cast<int>(count);
}

struct ContextDeleter {
  void operator()(xmlParserCtxtPtr iContext) const {
    if (iContext->myDoc != nullptr) xmlFreeDoc(iContext->myDoc);
    xmlFreeParserCtxt(iContext);
  }
};

}  // namespace

int RunLoad(const CommandOptions& iOptions) {
  const std::unique_ptr<InputFile> input = OpenInput(iOptions);
  if (input == nullptr) return kExitUsage;
  PluginHost host;
  if (!OpenPlugin(iOptions, host)) return kExitUsage;
  OutputBuffer output;
  Progress progress(iOptions.Quiet, input->Size());
  BlockLoader loader(host.Plugin(), output, input->Name());
  ParseState state(loader);

  xmlSetExternalEntityLoader(RefuseExternalEntity);
  xmlSAXHandler handler = MakeHandler();
  ParserInput parserInput{*input, progress, loader};
  // A pulling parser reads the document through ReadForParser; it does less bookkeeping per tag
  // than one that is pushed chunks and must look ahead for each tag's end.
  const std::unique_ptr<xmlParserCtxt, ContextDeleter> context(
      xmlCreateIOParserCtxt(&handler, nullptr, ReadForParser, nullptr, &parserInput, XML_CHAR_ENCODING_NONE));
  if (context == nullptr) return FailOnInput("cannot start the XML parser", output, progress);
  context->_private = &state;
  xmlCtxtUseOptions(context.get(), kParserOptions);
  xmlParseDocument(context.get());
  const std::string error = state.Error.empty() ? std::string() : input->Name() + ":" + state.Error;
  if (const int status = CheckInputEnd(error, *input, output, progress); status != kExitSuccess) return status;
  return FinishCommand(output, progress);
}

}  // namespace TavexGps
