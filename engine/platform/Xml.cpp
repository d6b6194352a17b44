/*
 * Wraps pugixml so that callers handle only opaque node pointers. Parse fills the document, Select
 * queries it and hands out XmlNode values, and each of their methods rebuilds a pugi handle from
 * the stored pointer. The nodes own nothing: they point into the document's memory, so they must
 * not be used after the next Parse or once the document is destroyed.
 */
#include "engine/platform/Xml.h"

#include <pugixml.hpp>

namespace eng {

namespace {

pugi::xml_node Node(void* p) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p));
}

void AppendText(const pugi::xml_node& n, std::string& out) {
    switch (n.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            out += n.value();
            break;
        case pugi::node_element:
            // Recurses through child elements, so "<a>x<b>y</b>z</a>" gives "xyz".
            for (auto c = n.first_child(); c; c = c.next_sibling())
                if (c.type() != pugi::node_comment && c.type() != pugi::node_pi) AppendText(c, out);
            break;
        default:
            break;
    }
}

}  // namespace

bool XmlNode::isElement() const {
    return Node(node_).type() == pugi::node_element;
}
std::string XmlNode::name() const {
    return isElement() ? Node(node_).name() : "";
}
XmlNode XmlNode::firstChild() const {
    // A null handle has a null first child, so stepping past the end gives an empty node.
    return XmlNode(Node(node_).first_child().internal_object());
}
XmlNode XmlNode::nextSibling() const {
    return XmlNode(Node(node_).next_sibling().internal_object());
}
std::string XmlNode::innerText() const {
    auto n = Node(node_);
    if (!n) return {};
    // AppendText adds nothing for comments, so one asked for directly is answered here.
    if (n.type() == pugi::node_comment) return n.value();
    std::string out;
    AppendText(n, out);
    return out;
}

struct XmlDocument::Impl {
    pugi::xml_document doc;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::Parse(const std::string& text) {
    impl_->doc.reset();
    error_.clear();
    auto result = impl_->doc.load_buffer(text.data(), text.size(),
                                         pugi::parse_default | pugi::parse_comments);
    if (result) return true;
    error_ = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    // Drops whatever was read before the error, so Select finds no partial tree.
    impl_->doc.reset();
    return false;
}

std::vector<XmlNode> XmlDocument::Select(const std::string& xpath) const {
    std::vector<XmlNode> out;
    try {
        // Attribute matches carry no node and are skipped.
        for (auto& hit : impl_->doc.select_nodes(xpath.c_str()))
            if (hit.node()) out.push_back(XmlNode(hit.node().internal_object()));
    } catch (const pugi::xpath_exception&) {
        out.clear();
    }
    return out;
}

}  // namespace eng
