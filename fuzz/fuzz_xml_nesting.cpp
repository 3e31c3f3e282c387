// XML reader on deeply nested documents: the input's first bytes give a
// nesting depth (up to far beyond the limit) and the element names; the
// rest is the innermost content. Whatever the depth, the document either
// parses or is refused, and it is freed without exhausting the stack.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <exception>
#include <string>

#include "app/ui/xml/xml_doc.h"
#include "app/ui/xml/xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int depth = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(0, 1100)
                                       : in.ConsumeIntegralInRange<int>(0, 5000);
    const bool selfClosing = in.ConsumeBool();
    const bool closed = in.ConsumeBool();
    std::u16string name = u"e";
    name += char16_t(u'a' + in.ConsumeIntegralInRange<int>(0, 25));
    const std::string inner = in.ConsumeRemainingBytesAsString();

    std::u16string text;
    text.reserve(size_t(depth) * (name.size() * 2 + 5) + inner.size() + 16);
    for (int i = 0; i < depth; ++i) text += u"<" + name + (selfClosing && i % 7 == 6 ? u"/>" : u">");
    text += mirvo::ui::xml::decodeXmlFile(inner);
    if (closed)
        for (int i = 0; i < depth; ++i)
            if (!(selfClosing && i % 7 == 6)) text += u"</" + name + u">";

    mirvo::ui::xml::TXMLDoc doc;
    try {
        doc.setText(text);
        if (doc.root()) (void)doc.text();
    } catch (const std::exception&) {
    }
    return 0;
}
