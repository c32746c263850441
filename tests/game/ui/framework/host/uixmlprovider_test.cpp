// The player's XML objects over the reader the host installs: the real player started by the host makes its
// documents with the game's reader, reads the reader's trees through its members, and keeps a document alive
// for as long as a node of it is held (the sanitizer tree would catch a node read after its document went).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Jot.h"
#include "JotArray.h"
#include "JotCollector.h"
#include "JotNativeHash.h"
#include "JotObject/JotXml.h"
#include "JotString.h"
#include "JotXmlInterface.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "ngc/e_ngctimer.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"
#include "xml/uixmldocument.h"

namespace uixmlprovider_test {

class XmlUnderTheHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        if (!gTimer)
            mTimer = std::make_unique<ENgcTimer>();
        UIInstallFramework();
        UIFrameworkCalls().startHost();
    }
    void TearDown() override
    {
        JotViewer::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
    }

    static JotValue* Get(JotValue* object, const char* name)
    {
        return object ? object->objectMemberLookup(JotNativeString(name)) : nullptr;
    }
    static std::string Text(JotValue* value)
    {
        if (!value)
            return "(not found)";
        JotNativeString text;
        value->toString(text);
        return text.c_str();
    }
    // Held as a script's variable would hold it: referenced and a collector root.
    static JotValue* Hold(JotValue* value)
    {
        value->AddRef(JOT_HERE);
        value->SetLockCount(1);
        return value;
    }
    static void Drop(JotValue* value)
    {
        value->SetLockCount(0);
        value->Release(JOT_HERE);
    }

    std::unique_ptr<ENgcTimer> mTimer;
};

TEST_F(XmlUnderTheHost, NewXmlReadsTheGamesReaderThroughTheMembers)
{
    ASSERT_NE(dynamic_cast<UIXmlFactory*>(JotGetXmlProvider()), nullptr);
    JotXml* xml = JotXml::Create(1, JotString::Create("<a k='v&amp;w'>x<b/>y<c n=\"1\"/></a>"));
    Hold(xml);
    ASSERT_NE(dynamic_cast<UIXmlDocument*>(xml->Document()), nullptr);
    JotValue* a = Get(xml, "firstChild");
    EXPECT_EQ(Text(Get(a, "nodeName")), "a");
    EXPECT_EQ(Text(Get(a, "nodeType")), "1");
    EXPECT_EQ(Text(Get(a, "attributes")->GetNativeHash()->Lookup(JotNativeString("k"))), "v&w");
    JotValue* children = Get(a, "childNodes");
    ASSERT_EQ(children->GetType(), u32(kJotTypeArray));
    ASSERT_EQ(static_cast<JotArray*>(children)->Length(), 2) << "b and the text y; x is in no node";
    JotValue* y = static_cast<JotArray*>(children)->At(1);
    EXPECT_EQ(Text(Get(y, "nodeName")), "null");
    EXPECT_EQ(Text(Get(y, "nodeValue")), "y");
    EXPECT_EQ(Text(Get(y, "nodeType")), "3");
    EXPECT_EQ(Text(Get(Get(y, "firstChild"), "nodeName")), "c") << "c is a child of the text y";
    EXPECT_EQ(Text(Get(Get(y, "previousSibling"), "nodeName")), "b");
    EXPECT_EQ(Text(Get(xml, "status")), "1");
    EXPECT_EQ(Text(Get(xml, "loaded")), "true");
    EXPECT_EQ(Text(Get(xml, "contentType")), "null");
    Drop(xml);
}

TEST_F(XmlUnderTheHost, AHeldNodeKeepsItsDocumentAcrossACollectionAndAReparse)
{
    JotXml* xml = JotXml::Create(1, JotString::Create("<first><inner/></first>"));
    Hold(xml);
    JotValue* inner = Hold(Get(Get(xml, "firstChild"), "firstChild"));
    xml->Document()->ParseXml("<second/>");   // the earlier tree stays with the document
    EXPECT_EQ(Text(Get(Get(xml, "firstChild"), "nodeName")), "second");
    EXPECT_EQ(Text(Get(inner, "nodeName")), "inner");
    Drop(xml);
    gJotTempList->Flush();
    JotCollectGarbage();
    EXPECT_EQ(Text(Get(inner, "nodeName")), "inner") << "the node still holds its document";
    EXPECT_EQ(Text(Get(Get(inner, "parentNode"), "nodeName")), "first");
    Drop(inner);
    gJotTempList->Flush();
    JotCollectGarbage();
}

} // namespace uixmlprovider_test
