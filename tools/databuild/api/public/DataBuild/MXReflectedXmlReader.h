// Reads reflected objects written as XML, the readable form of the data builder's sources.
//
// One element per object, named by its reflected type. A member holding one value is an attribute named
// by the member, its text one of the text forms of value conversion ("1.500000,2,3" for a vector3,
// "10,20,30,255" for a colour, an enumerator's name or number, two decimals for a GUID; a cross-reference
// by its name; a pointer to a reflected type by the type's name). A member holding objects or several
// values is a child element named by the member: it holds the object elements (an embedded object, an
// owned pointer's object, or the elements of an array) or, for arrays of values and cross-references, one
// <value> element per entry.
//
// Objects that several owners share (a pipeline's pin data) are written once: the object element takes
// the attribute mx.share="name", and every other pointer to it is the attribute "#name", after it in the
// file. The pointer must take the shared object's type.
//
// Nothing is guessed: an element or attribute that the reflection does not declare, a member given in the
// wrong form, and a value that is not exactly a text form of the member's code stop the read with an error
// naming the file, the line and the member.
#pragma once

#include <string>
#include <utility>
#include <vector>

class MXReflectedDataType;

class MXReflectedXmlReader
{
public:
    MXReflectedXmlReader() = default;
    // Destroys the stand-ins made for cross-references.
    ~MXReflectedXmlReader();
    MXReflectedXmlReader(const MXReflectedXmlReader&) = delete;
    MXReflectedXmlReader& operator=(const MXReflectedXmlReader&) = delete;

    // Reads the root object of the text. With an expected type the root must be of that type. Returns the
    // new object with its type in `type` (the caller owns it: destroy it through the type), or null with
    // "<file>:<line>: <what>" in `error`.
    void* Read(const std::string& fileName, const std::string& text, MXReflectedDataType* expectedType,
               MXReflectedDataType*& type, std::string& error);

private:
    // A cross-reference to an object that is not in memory is written through a stand-in holding only its
    // name: loading resolves it by that name. Stand-ins must outlive the saving of what refers to them.
    std::vector<std::pair<void*, MXReflectedDataType*>> m_aStandIns;
};
