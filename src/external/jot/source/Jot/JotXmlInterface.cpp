// The XML provider's interfaces (see JotXmlInterface.h): the slots the player never calls do nothing.
#include "JotXmlInterface.h"

JotXmlNodeInterface::~JotXmlNodeInterface() = default;
void JotXmlNodeInterface::Unused2() {}
void JotXmlNodeInterface::Unused8() {}
void JotXmlNodeInterface::Unused11() {}
void JotXmlNodeInterface::Unused21() {}

void JotXmlDocumentInterface::Unused24() {}
void JotXmlDocumentInterface::Unused25() {}
void JotXmlDocumentInterface::Unused26() {}
void JotXmlDocumentInterface::Unused28() {}
void JotXmlDocumentInterface::Unused31() {}
void JotXmlDocumentInterface::Unused36() {}
void JotXmlDocumentInterface::Unused37() {}
