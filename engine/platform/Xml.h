#pragma once
// Reading XML documents with path queries (pugixml underneath):
//
//   eng::XmlDocument doc;
//   if (!doc.Parse(text)) Log::Warning(doc.error());
//   for (eng::XmlNode entry : doc.Select("//apps/app")) { ... }
//
// Comments are nodes, whitespace between elements is not. No entity of a document type is
// expanded and nothing outside the text is read.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class XmlNode {
public:
    XmlNode() = default;
    explicit operator bool() const { return node_ != nullptr; }
    bool isElement() const;
    // Element name; empty for other nodes.
    std::string name() const;
    XmlNode firstChild() const;
    XmlNode nextSibling() const;
    // The text of the node and everything below it, in document order (a comment's or text
    // node's own text).
    std::string innerText() const;

private:
    friend class XmlDocument;
    explicit XmlNode(void* node) : node_(node) {}
    void* node_ = nullptr;  // pugi::xml_node_struct*
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;

    // False when the text is not well-formed; error() then says where and why.
    bool Parse(const std::string& text);
    const std::string& error() const { return error_; }
    // Nodes matching an XPath 1.0 query, in document order; empty for a bad query.
    std::vector<XmlNode> Select(const std::string& xpath) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace eng
