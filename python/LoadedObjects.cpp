#include "LoadedObjects.h"

#include <array>
#include <memory>
#include <optional>

#include "KELTavexNames.h"
#include "ModuleHost.h"
#include "PackedObjects.h"
#include "words/GroupWords.h"

namespace py = pybind11;

namespace TavexGpsPython {

namespace {

// The group names as str, made once: every group of every object shares them.
const py::object& GroupName(std::size_t iGroup) {
  static const auto* names = [] {
    auto* made = new std::array<py::object, std::tuple_size_v<decltype(KELGroupNames)>>;
    for (std::size_t group = 0; group < made->size(); ++group) {
      (*made)[group] = py::reinterpret_steal<py::object>(PyUnicode_InternFromString(KELGroupNames[group]));
    }
    return made;
  }();
  return (*names)[iGroup];
}

// The attribute names as str, made once, as the group names.
const py::object& AttributeName(std::size_t iAttribute) {
  static const auto* names = [] {
    auto* made = new std::array<py::object, TavexGps::kAttributeCount>;
    for (std::size_t word = 0; word < made->size(); ++word) {
      const std::string_view name = TavexGps::kAttributeNames[word];
      (*made)[word] = py::reinterpret_steal<py::object>(PyUnicode_InternFromString(std::string(name).c_str()));
    }
    return made;
  }();
  return (*names)[iAttribute];
}

// A row's group as str: the group's shared name, or the row's name as it is.
py::object RowGroup(std::string_view iName) {
  const std::optional<KELGroup> group = KELFindGroup(iName);
  if (group) return GroupName(static_cast<std::size_t>(*group));
  return py::str(iName.data(), iName.size());
}

py::object GroupsOf(py::handle iGroups) {
  py::list groups;
  for (const py::handle group : iGroups) {
    if (!PySequence_Check(group.ptr()) || py::isinstance<py::str>(group) || py::isinstance<py::bytes>(group)) {
      throw py::type_error("a group is a (name, octets) pair of str and bytes");
    }
    const py::tuple pair(py::reinterpret_borrow<py::object>(group));
    if (pair.size() != 2 || !py::isinstance<py::str>(pair[0]) || !py::isinstance<py::bytes>(pair[1])) {
      throw py::type_error("a group is a (name, octets) pair of str and bytes");
    }
    groups.append(pair);
  }
  return groups;
}

// The rows of an object a script made, put into words as load's threads put those of a block.
std::string RowsOf(const LoadedObject& iObject) {
  std::string packed;
  const std::unique_ptr<TavexGps::BlockReceiver> packer = MakeObjectPacker(packed, ModuleWords());
  packer->StartBlock({}, true);
  for (const py::handle group : iObject.Groups) {
    const py::tuple pair = py::reinterpret_borrow<py::tuple>(group);
    const std::string_view octets = pair[1].cast<std::string_view>();
    packer->DefineProperty(pair[0].cast<std::string_view>(),
                           std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
  }
  packer->EndBlock();
  packer->WriteBatch();
  PackedObject object;
  PackedObjectReader(packed).Next(object);
  return std::string(object.Rows);
}

// The table's rows of the object: for each, its group and its non-empty cells by attribute.
py::list PropertiesOf(const LoadedObject& iObject) {
  const std::string made = iObject.Rows.empty() ? RowsOf(iObject) : std::string();
  py::list properties;
  ForEachPackedRow(
      iObject.Rows.empty() ? made : iObject.Rows,
      [&properties](std::string_view iGroup, const std::array<std::string_view, TavexGps::kAttributeCount>& iCells) {
        py::dict cells;
        for (std::size_t word = 0; word < TavexGps::kAttributeCount; ++word) {
          if (!iCells[word].empty()) cells[AttributeName(word)] = py::str(iCells[word].data(), iCells[word].size());
        }
        properties.append(py::make_tuple(RowGroup(iGroup), std::move(cells)));
      });
  return properties;
}

}  // namespace

LoadedObject StartObject(std::string_view iId, std::string_view iRows) {
  PyObject* id = PyUnicode_DecodeUTF8(iId.data(), static_cast<Py_ssize_t>(iId.size()), "replace");
  if (id == nullptr) throw py::error_already_set();
  return {py::reinterpret_steal<py::object>(id), py::list(), std::string(iRows)};
}

void AddGroup(LoadedObject& ioObject, std::size_t iGroup, std::span<const std::uint8_t> iOctets) {
  py::tuple pair(2);
  pair[0] = GroupName(iGroup);
  pair[1] = py::bytes(reinterpret_cast<const char*>(iOctets.data()), iOctets.size());
  if (PyList_Append(ioObject.Groups.ptr(), pair.ptr()) != 0) throw py::error_already_set();
}

LoadedObject ObjectOf(py::handle iItem) {
  if (py::isinstance<LoadedObject>(iItem)) return iItem.cast<const LoadedObject&>();
  if ((py::isinstance<py::tuple>(iItem) || py::isinstance<py::list>(iItem)) && py::len(iItem) == 2) {
    const py::tuple pair(py::reinterpret_borrow<py::object>(iItem));
    if (py::isinstance<py::str>(pair[0])) return {pair[0], GroupsOf(pair[1]), {}};
  }
  throw py::type_error("an object is a tavex_gps.Object or an (id, groups) pair, not " +
                       std::string(py::str(iItem.get_type().attr("__name__"))));
}

void BindObject(py::module_& iModule) {
  py::class_<LoadedObject>(iModule, "Object", R"(An object as load gives it, one for each GraphicPropertySet block.

id: str, the id of the block's parent element as the document means it (exact, as in
    load --format json), or the block's number when the parent has none.
groups: list of (name, octets) pairs, str and bytes, in the listing's order.
properties: list of (group, {attribute: text}), the rows load --format csv writes for the object,
    each with its non-empty cells; ("", {}) alone for a block that defines no group.

Object(id, groups=()) makes one for save, apply and comparisons. Objects are equal when their ids
and groups are, hash alike then, and pickle.)")
      .def(py::init([](py::str iId, py::handle iGroups) {
             return LoadedObject{iId, GroupsOf(iGroups), {}};
           }),
           py::arg("id"), py::arg("groups") = py::tuple())
      .def_property_readonly("id", [](const LoadedObject& iObject) { return iObject.Id; })
      .def_property_readonly("groups", [](const LoadedObject& iObject) { return iObject.Groups; })
      .def_property_readonly("properties", &PropertiesOf,
                             "list of (group, {attribute: text}): the object's rows of load --format csv, each "
                             "with its non-empty cells, the texts the save path writes; (\"\", {}) alone for a "
                             "block that defines no group")
      .def("__eq__",
           [](const LoadedObject& iObject, py::handle iOther) -> py::object {
             if (!py::isinstance<LoadedObject>(iOther)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             const auto& other = iOther.cast<const LoadedObject&>();
             return py::bool_(iObject.Id.equal(other.Id) && iObject.Groups.equal(other.Groups));
           })
      // Equal objects hash alike: a Dask result or a set may hold them.
      .def("__hash__",
           [](const LoadedObject& iObject) { return py::hash(py::make_tuple(iObject.Id, py::tuple(iObject.Groups))); })
      .def(py::pickle([](const LoadedObject& iObject) { return py::make_tuple(iObject.Id, iObject.Groups); },
                      [](const py::tuple& iState) {
                        if (iState.size() != 2) throw py::value_error("an Object's state is (id, groups)");
                        return LoadedObject{iState[0], GroupsOf(iState[1]), {}};
                      }))
      .def("__repr__", [](const LoadedObject& iObject) {
        return "Object(" + std::string(py::repr(iObject.Id)) + ", " + std::string(py::repr(iObject.Groups)) + ")";
      });
}

}  // namespace TavexGpsPython
