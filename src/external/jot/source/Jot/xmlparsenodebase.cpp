// The XML parse node base (see xmlparsenodebase.h).
#include "xmlparsenodebase.h"

XmlParseNodeBase::~XmlParseNodeBase() = default;
