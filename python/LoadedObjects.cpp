/*
 * Implements the Python type tavex_gps.Object on the C API, with objects in one of two states. A
 * loaded object carries its id, groups and rows as packed bytes behind its header, and makes the
 * Python id and groups on first use; one built from Python values holds those values and no packed
 * bytes. Comparison, hash, repr and pickling go through Id and Groups, which hide the difference,
 * while properties come from the packed rows or, without them, from packing the groups. BindObject
 * has to run before an object is made, as it sets the type that the others allocate and recognise.
 */
#include "LoadedObjects.h"

#include <structmember.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "KELTavexNames.h"
#include "ModuleHost.h"
#include "SlotCalls.h"
#include "words/GroupWords.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

// A tavex_gps.Object as the C API lays it out: the values made so far, and, for a loaded object,
// the packed form they are made of (ob_size bytes: the id, the groups' form, the rows).
struct ObjectData {
  PyVarObject Head;
  PyObject* Id;      // str; null until asked for
  PyObject* Groups;  // list of (name, octets); null until asked for
  // Head of the list of weak references, kept by Python at the offset that kMembers names; it must
  // start as null.
  PyObject* WeakReferences;
  std::uint32_t IdSize;
  // The rows need no size of their own: they take what ob_size leaves after the id and the form.
  std::uint32_t FormSize;
  // The length 1 is nominal: the object is allocated with ob_size bytes from here on, which may be
  // none.
  char Packed[1];
};

// Null until BindObject sets it.
PyTypeObject* ObjectType = nullptr;

// Unchecked cast: the caller must know that iObject is of ObjectType.
ObjectData* DataOf(PyObject* iObject) { return reinterpret_cast<ObjectData*>(iObject); }

// Takes over a new reference from a C API call, where null means that a Python error is already
// set. A borrowed reference must not be passed, as it would be released once too often.
py::object Made(PyObject* iValue) {
  if (iValue == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(iValue);
}

// Names as str, interned once: every group and row of every object shares them.
template <std::size_t Count, typename Name>
const py::object& SharedName(std::size_t iIndex, const Name& iNameOf) {
  // Each caller's lambda has a type of its own, so groups and attributes get separate tables. The
  // array is never freed, because releasing its strings at process exit could come after the
  // interpreter has ended.
  static const auto* names = [&iNameOf] {
    auto* made = new std::array<py::object, Count>;
    for (std::size_t index = 0; index < Count; ++index) {
      const std::string name(iNameOf(index));
      (*made)[index] = Made(PyUnicode_InternFromString(name.c_str()));
    }
    return made;
  }();
  // The index is not checked and must be below Count.
  return (*names)[iIndex];
}

const py::object& GroupName(std::size_t iGroup) {
  return SharedName<std::tuple_size_v<decltype(KELGroupNames)>>(
      iGroup, [](std::size_t iIndex) { return std::string_view(KELGroupNames[iIndex]); });
}

const py::object& AttributeName(std::size_t iAttribute) {
  return SharedName<TavexGps::kAttributeCount>(iAttribute,
                                               [](std::size_t iIndex) { return TavexGps::kAttributeNames[iIndex]; });
}

// A row's group as str: the group's shared name, or the row's name as it is.
py::object RowGroup(std::string_view iName) {
  const std::optional<KELGroup> group = KELFindGroup(iName);
  // A name that is no known group is still shown, decoded on its own, with U+FFFD in place of
  // invalid UTF-8.
  if (group) return GroupName(static_cast<std::size_t>(*group));
  return Made(PyUnicode_DecodeUTF8(iName.data(), static_cast<Py_ssize_t>(iName.size()), "replace"));
}

py::object IdOf(std::string_view iId) {
  return Made(PyUnicode_DecodeUTF8(iId.data(), static_cast<Py_ssize_t>(iId.size()), "replace"));
}

// Accepts any iterable of pairs and builds a new list, so later changes to the script's own list
// do not reach the object. Group names are checked for type only, not against the known groups.
py::object GroupsOf(py::handle iGroups) {
  py::list groups;
  for (const py::handle group : iGroups) {
    // A str or bytes is a sequence too, and is refused before it could be split into characters or
    // numbers.
    if (!PySequence_Check(group.ptr()) || py::isinstance<py::str>(group) || py::isinstance<py::bytes>(group)) {
      throw py::type_error("a group is a (name, octets) pair of str and bytes");
    }
    // A pair given as a list becomes a tuple here. Loaded groups are tuples as well, so the two
    // compare equal, and Hash needs hashable items.
    const py::tuple pair(py::reinterpret_borrow<py::object>(group));
    if (pair.size() != 2 || !py::isinstance<py::str>(pair[0]) || !py::isinstance<py::bytes>(pair[1])) {
      throw py::type_error("a group is a (name, octets) pair of str and bytes");
    }
    groups.append(pair);
  }
  return groups;
}

std::string_view PackedId(const ObjectData& iObject) { return {iObject.Packed, iObject.IdSize}; }
std::string_view PackedForm(const ObjectData& iObject) { return {iObject.Packed + iObject.IdSize, iObject.FormSize}; }
std::string_view PackedRows(const ObjectData& iObject) {
  // Widened before adding, so that the sum of two 32-bit sizes cannot wrap. With ob_size 30,
  // IdSize 4 and FormSize 10, the rows start at 14 and take 16 bytes. An object without packed
  // bytes gives an empty view.
  const std::size_t before = std::size_t{iObject.IdSize} + iObject.FormSize;
  return {iObject.Packed + before, static_cast<std::size_t>(Py_SIZE(&iObject)) - before};
}

// Returns a reference that the object keeps; a caller that hands it to Python must add one of its
// own. An object built from Python values has its Id set from the start, so the packed id is not
// read for it.
py::handle Id(ObjectData& ioObject) {
  if (ioObject.Id == nullptr) ioObject.Id = IdOf(PackedId(ioObject)).release().ptr();
  return ioObject.Id;
}

py::handle Groups(ObjectData& ioObject) {
  if (ioObject.Groups == nullptr) {
    // Built aside and stored only when complete: if unpacking throws, Groups stays null and the
    // next access starts over.
    LoadedObject made{py::none(), py::list()};
    TavexGps::ForEachFormGroup(
        PackedForm(ioObject),
        [&made](std::size_t iGroup, std::span<const std::uint8_t> iOctets) { AddGroup(made, iGroup, iOctets); });
    ioObject.Groups = made.Groups.release().ptr();
  }
  // This is the cached list itself, not a copy, and the reference stays the object's, as with Id.
  return ioObject.Groups;
}

// The rows of an object a script made, put into words as load's threads put those of a block.
std::string RowsOf(py::handle iGroups) {
  // Declared before the packer, which writes into it and so must be destroyed first.
  std::string packed;
  const std::unique_ptr<TavexGps::BlockReceiver> packer = TavexGps::MakeObjectPacker(packed, ModuleWords());
  // The object is packed as a batch of one block: start, one DefineProperty for each group, end,
  // then WriteBatch before the bytes are read back.
  packer->StartBlock({}, true);
  for (const py::handle group : iGroups) {
    const py::tuple pair = py::reinterpret_borrow<py::tuple>(group);
    // A view into the bytes object, which the pair keeps alive during the call.
    const std::string_view octets = pair[1].cast<std::string_view>();
    packer->DefineProperty(pair[0].cast<std::string_view>(),
                           std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
  }
  packer->EndBlock();
  packer->WriteBatch();
  TavexGps::PackedObject object;
  TavexGps::PackedObjectReader(packed).Next(object);
  // Copied out, because packed ends with this function.
  return std::string(object.Rows);
}

// The table's rows of the object: for each, its group and its non-empty cells by attribute.
py::object PropertiesOf(ObjectData& ioObject) {
  // A loaded object has one row at least, an object a script made none until they are made.
  const std::string_view loaded = PackedRows(ioObject);
  // Empty rows mark an object built from Python values, whose rows are packed from its groups on
  // each call. The string is kept in a local because the loop below reads views into it.
  const std::string made = loaded.empty() ? RowsOf(Groups(ioObject)) : std::string();
  py::object properties = Made(PyList_New(0));
  TavexGps::ForEachPackedRow(
      loaded.empty() ? std::string_view(made) : loaded,
      [&properties](std::string_view iGroup, const std::array<std::string_view, TavexGps::kAttributeCount>& iCells) {
        const py::object cells = Made(PyDict_New());
        for (std::size_t attribute = 0; attribute < TavexGps::kAttributeCount; ++attribute) {
          const std::string_view cell = iCells[attribute];
          if (cell.empty()) continue;
          const py::object text =
              Made(PyUnicode_DecodeUTF8(cell.data(), static_cast<Py_ssize_t>(cell.size()), "replace"));
          // PyDict_SetItem, PyTuple_Pack and PyList_Append add references of their own, so the
          // locals here can release theirs.
          if (PyDict_SetItem(cells.ptr(), AttributeName(attribute).ptr(), text.ptr()) != 0) {
            throw py::error_already_set();
          }
        }
        const py::object row = Made(PyTuple_Pack(2, RowGroup(iGroup).ptr(), cells.ptr()));
        if (PyList_Append(properties.ptr(), row.ptr()) != 0) throw py::error_already_set();
      });
  return properties;
}

// Allocates an object with room for iPacked bytes and leaves those for the caller to fill.
// PyObject_NewVar sets only the header, so the pointers are cleared here, before Dealloc could
// read them.
ObjectData* NewObject(std::size_t iPacked) {
  ObjectData* object = PyObject_NewVar(ObjectData, ObjectType, static_cast<Py_ssize_t>(iPacked));
  if (object == nullptr) throw py::error_already_set();
  object->Id = nullptr;
  object->Groups = nullptr;
  object->WeakReferences = nullptr;
  object->IdSize = 0;
  object->FormSize = 0;
  return object;
}

// The type argument can be ignored: the type's flags do not allow subclasses, so ObjectType is the
// only one.
PyObject* NewFromPython(PyTypeObject*, PyObject* iArguments, PyObject* iKeywords) {
  static const char* names[] = {"id", "groups", nullptr};
  PyObject* id = nullptr;
  PyObject* groups = nullptr;
  // Format "U" demands a str id, while groups may be any object and is checked by GroupsOf. Both
  // pointers are borrowed from the arguments, hence the borrow below.
  if (PyArg_ParseTupleAndKeywords(iArguments, iKeywords, "U|O:Object", const_cast<char**>(names), &id, &groups) == 0) {
    return nullptr;
  }
  return FromPython<PyObject*>(nullptr, [id, groups] {
    // Left out, groups becomes an empty list, which compares equal to that of a loaded object
    // without groups.
    const py::object values = groups != nullptr ? GroupsOf(groups) : py::list();
    return ObjectValue({py::reinterpret_borrow<py::object>(id), values}).release().ptr();
  });
}

void Dealloc(PyObject* iSelf) {
  ObjectData* object = DataOf(iSelf);
  // Weak references are cleared first, while the object is still whole, since their callbacks may
  // run Python code.
  if (object->WeakReferences != nullptr) PyObject_ClearWeakRefs(iSelf);
  Py_XDECREF(object->Id);
  Py_XDECREF(object->Groups);
  // Read before tp_free, after which iSelf is gone. An instance of a heap type owns a reference to
  // its type, given back last.
  PyTypeObject* const type = Py_TYPE(iSelf);
  type->tp_free(iSelf);
  Py_DECREF(type);
}

PyObject* GetId(PyObject* iSelf, void*) {
  // A getter must return a new reference, and Id gives one that the object keeps, hence inc_ref.
  return FromPython<PyObject*>(nullptr, [iSelf] { return Id(*DataOf(iSelf)).inc_ref().ptr(); });
}

PyObject* GetGroups(PyObject* iSelf, void*) {
  return FromPython<PyObject*>(nullptr, [iSelf] { return Groups(*DataOf(iSelf)).inc_ref().ptr(); });
}

PyObject* GetProperties(PyObject* iSelf, void*) {
  // Made anew for each access, so a script may change the list without affecting the object.
  return FromPython<PyObject*>(nullptr, [iSelf] { return PropertiesOf(*DataOf(iSelf)).release().ptr(); });
}

PyObject* Compare(PyObject* iSelf, PyObject* iOther, int iOperation) {
  // NotImplemented lets Python try the other operand; failing that, == falls back to identity and
  // < raises TypeError.
  if (!Py_IS_TYPE(iOther, ObjectType) || (iOperation != Py_EQ && iOperation != Py_NE)) Py_RETURN_NOTIMPLEMENTED;
  return FromPython<PyObject*>(nullptr, [iSelf, iOther, iOperation] {
    ObjectData& self = *DataOf(iSelf);
    ObjectData& other = *DataOf(iOther);
    // Ids come first, so the groups of loaded objects are unpacked only when the ids match.
    const bool equal = Id(self).equal(Id(other)) && Groups(self).equal(Groups(other));
    // One expression serves both operators: for != on different objects, equal is false and so is
    // the test for Py_EQ, and false == false gives True.
    return py::bool_(equal == (iOperation == Py_EQ)).release().ptr();
  });
}

// Equal objects hash alike: a Dask result or a set may hold them.
Py_hash_t Hash(PyObject* iSelf) {
  // The groups are copied into a tuple because a list cannot be hashed. The hash uses the same id
  // and groups as Compare, and must go on doing so if either changes. C API hash functions report
  // an error as -1.
  return FromPython<Py_hash_t>(-1, [iSelf] {
    ObjectData& self = *DataOf(iSelf);
    return static_cast<Py_hash_t>(
        py::hash(py::make_tuple(Id(self), py::tuple(py::reinterpret_borrow<py::object>(Groups(self))))));
  });
}

PyObject* Repr(PyObject* iSelf) {
  return FromPython<PyObject*>(nullptr, [iSelf] {
    ObjectData& self = *DataOf(iSelf);
    // Reads like the call that makes the object, for example Object('7', []) for id 7 without
    // groups.
    const std::string text =
        "Object(" + std::string(py::repr(Id(self))) + ", " + std::string(py::repr(Groups(self))) + ")";
    return py::str(text).release().ptr();
  });
}

// Pickled as the call that makes it again: Object(id, groups).
PyObject* Reduce(PyObject* iSelf, PyObject*) {
  return FromPython<PyObject*>(nullptr, [iSelf] {
    ObjectData& self = *DataOf(iSelf);
    // The packed bytes are not pickled, so the copy is one built from Python values and its
    // properties are packed from the groups. Pickle stores the type by name, so it must be
    // importable as tavex_gps.Object.
    return py::make_tuple(py::handle(reinterpret_cast<PyObject*>(ObjectType)), py::make_tuple(Id(self), Groups(self)))
        .release()
        .ptr();
  });
}

// The null setters make the attributes read-only. The type keeps pointers into this table and
// kMethods, so both must last as long as it does.
PyGetSetDef kValues[] = {
    {"id", &GetId, nullptr, "str, the id of the block's parent element as the document means it, or the block's number",
     nullptr},
    {"groups", &GetGroups, nullptr, "list of (name, octets) pairs, str and bytes, in the listing's order", nullptr},
    {"properties", &GetProperties, nullptr,
     "list of (group, {attribute: text}): the object's rows of load --format csv, each with its non-empty cells, "
     "the texts the save path writes; (\"\", {}) alone for a block that defines no group",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyMethodDef kMethods[] = {{"__reduce__", &Reduce, METH_NOARGS, nullptr}, {nullptr, nullptr, 0, nullptr}};

// Weak references to an Object may be made, as a cache of results may hold them.
PyMemberDef kMembers[] = {{"__weaklistoffset__", T_PYSSIZET, offsetof(ObjectData, WeakReferences), READONLY, nullptr},
                          {nullptr, 0, 0, 0, nullptr}};

// The first line followed by "--" is the form from which CPython takes the text signature that
// help() and inspect show.
constexpr const char* kObjectDoc = R"(Object(id, groups=())
--

An object as load gives it, one for each GraphicPropertySet block.

id: str, the id of the block's parent element as the document means it (exact, as in
    load --format json), or the block's number when the parent has none.
groups: list of (name, octets) pairs, str and bytes, in the listing's order.
properties: list of (group, {attribute: text}), the rows load --format csv writes for the object,
    each with its non-empty cells; ("", {}) alone for a block that defines no group.

Object(id, groups=()) makes one for save, apply and comparisons. Objects are equal when their ids
and groups are, hash alike then, and pickle.)";

}  // namespace

LoadedObject StartObject(std::string_view iId) { return {IdOf(iId), py::list()}; }

// Appends a (name, octets) tuple, so the order of calls is the order of the list. The name is the
// shared str and the octets are copied into a new bytes object.
void AddGroup(LoadedObject& ioObject, std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  const py::object octets = Made(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(iOctets.data()),
                                                           static_cast<Py_ssize_t>(iOctets.size())));
  const py::object pair = Made(PyTuple_Pack(2, GroupName(iGroup).ptr(), octets.ptr()));
  if (PyList_Append(ioObject.Groups.ptr(), pair.ptr()) != 0) throw py::error_already_set();
}

// The references move from iObject into the new object. Its zero packed size is what later makes
// PropertiesOf work from the groups.
py::object ObjectValue(LoadedObject iObject) {
  ObjectData* object = NewObject(0);
  object->Id = iObject.Id.release().ptr();
  object->Groups = iObject.Groups.release().ptr();
  return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(object));
}

// Only copies bytes; no Python id or list is made until a script asks.
py::object ObjectValue(const TavexGps::PackedObject& iObject) {
  const std::size_t size = iObject.Id.size() + iObject.Form.size() + iObject.Rows.size();
  ObjectData* object = NewObject(size);
  object->IdSize = static_cast<std::uint32_t>(iObject.Id.size());
  object->FormSize = static_cast<std::uint32_t>(iObject.Form.size());
  char* at = object->Packed;
  // The order must match PackedId, PackedForm and PackedRows. Sizes 4, 10 and 16 put the parts at
  // 0, 4 and 14 of 30 bytes.
  for (const std::string_view part : {iObject.Id, iObject.Form, iObject.Rows}) {
    // An empty view may have a null pointer, which memcpy must not be given even for no bytes.
    if (!part.empty()) std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(object));
}

// Accepts an Object or a two-item tuple or list. For an Object, the result shares its id and its
// cached groups list, which are made now if they were still packed.
LoadedObject ObjectOf(py::handle iItem) {
  if (Py_IS_TYPE(iItem.ptr(), ObjectType)) {
    ObjectData& object = *DataOf(iItem.ptr());
    return {py::reinterpret_borrow<py::object>(Id(object)), py::reinterpret_borrow<py::object>(Groups(object))};
  }
  if ((py::isinstance<py::tuple>(iItem) || py::isinstance<py::list>(iItem)) && py::len(iItem) == 2) {
    const py::tuple pair(py::reinterpret_borrow<py::object>(iItem));
    // A pair whose id is not a str, such as (7, []), falls through to the type error below.
    if (py::isinstance<py::str>(pair[0])) return {pair[0], GroupsOf(pair[1])};
  }
  throw py::type_error("an object is a tavex_gps.Object or an (id, groups) pair, not " +
                       std::string(py::str(iItem.get_type().attr("__name__"))));
}

void BindObject(py::module_& iModule) {
  static PyType_Slot slots[] = {{Py_tp_doc, const_cast<char*>(kObjectDoc)},
                                {Py_tp_new, reinterpret_cast<void*>(&NewFromPython)},
                                {Py_tp_dealloc, reinterpret_cast<void*>(&Dealloc)},
                                {Py_tp_getset, kValues},
                                {Py_tp_methods, kMethods},
                                {Py_tp_members, kMembers},
                                {Py_tp_richcompare, reinterpret_cast<void*>(&Compare)},
                                {Py_tp_hash, reinterpret_cast<void*>(&Hash)},
                                {Py_tp_repr, reinterpret_cast<void*>(&Repr)},
                                {0, nullptr}};
  // The basic size stops where Packed starts and the item size is 1, so an object of n packed
  // bytes gets the header plus n. With sizeof, the nominal array and its padding would be added to
  // each object.
  static PyType_Spec description = {"tavex_gps.Object", static_cast<int>(offsetof(ObjectData, Packed)), 1,
                                    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, slots};
  const py::object type = Made(PyType_FromSpec(&description));
  // Held for the process's life, as the module's types are.
  ObjectType = reinterpret_cast<PyTypeObject*>(type.inc_ref().ptr());
  iModule.add_object("Object", type);
}

}  // namespace TavexGpsPython
