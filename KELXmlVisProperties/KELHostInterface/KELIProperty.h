#pragma once

#include "KELHostApi.h"
#include "KELHostStatus.h"
#include "KELOctetSequence.h"
#include "KELUnicodeString.h"

// Every host object is reached through this base; it names the interfaces it offers.
class KEL_HOST_API IUnknown {
 public:
  virtual ~IUnknown();
  // The object's implementation of the named interface, or null when it has none.
  virtual void* QueryInterface(const char* iInterfaceName) = 0;
};

// The property set of a modelled object: octet sequences stored under group names.
class KEL_HOST_API KELIProperty {
 public:
  static constexpr const char* InterfaceName = "KELIProperty";
  // Not negative: the object has the group and oValue holds its octet sequence.
  virtual HRESULT GetPropertyValue(const KELUnicodeString& iName, CORBAAny& oValue) = 0;

 protected:
  ~KELIProperty() = default;
};

// Dereferencing a null handle is a broken precondition; this reports it and does not return.
[[noreturn]] KEL_HOST_API void ThrowErrorNullVar();

class KEL_HOST_API KELBaseUnknown_var {
 public:
  constexpr KELBaseUnknown_var() = default;
  // Non-zero when the two handles hold different interfaces (so "h != NULL_var" means not null).
  int operator!=(const KELBaseUnknown_var& iOther) const { return Interface != iOther.Interface; }

 protected:
  constexpr explicit KELBaseUnknown_var(void* iInterface) : Interface(iInterface) {}
  void* Interface = nullptr;
};

inline constexpr KELBaseUnknown_var NULL_var{};

class KEL_HOST_API KELIProperty_var : public KELBaseUnknown_var {
 public:
  using InterfaceType = KELIProperty;
  explicit KELIProperty_var(KELIProperty* iInterface) : KELBaseUnknown_var(iInterface) {}

  KELIProperty* operator->() const {
    if (Interface == nullptr) ThrowErrorNullVar();
    return static_cast<KELIProperty*>(Interface);
  }
};

// A handle to the interface the object offers, null when it offers none (or the object is null).
template <class THandle>
THandle __CastTo(IUnknown* iObject) {
  using Interface = typename THandle::InterfaceType;
  void* found = iObject != nullptr ? iObject->QueryInterface(Interface::InterfaceName) : nullptr;
  return THandle(static_cast<Interface*>(found));
}
