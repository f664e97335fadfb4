#pragma once
// The base of every server object: reference counting, QueryInterface and
// IDispatch for each of its dual interfaces, from the interfaces' member
// tables.
//
//   class Ledger final : public ServerObject<Ledger, ILedger, ITotals> {
//    public:
//     static constexpr const char* kProgId = "AutomationSample.Ledger";
//     HRESULT get_Name(BSTR* value) override {
//       return Guard([&] { *value = AllocBstr(name_); });
//     }
//     ...
//   };
//
// The first interface is the default one: IUnknown and IDispatch answer
// with it. Objects are apartment-threaded: one thread uses each object, so
// the reference count takes no lock.

#include <atomic>
#include <string_view>
#include <utility>

#include "platform/automation/interfaces.h"
#include "platform/automation/server/guard.h"
#include "platform/automation/server/member_table.h"
#include "platform/automation/server/module.h"

namespace tavinor::automation {

// IDispatch of one interface, from its member table I::members().
template <class I>
class DispatchOf : public I {
 public:
  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    *info = I::members().TypeInfo();
    return S_OK;
  }
  HRESULT GetIDsOfNames(const IID&, OLECHAR** names, uint32_t count, LCID, DISPID* ids) override {
    return I::members().GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(DISPID member, const IID& reserved, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, uint32_t* argument_error) override {
    if (!(reserved == IID{})) return DISP_E_UNKNOWNINTERFACE;  // must be the null id
    // Kept here: members() builds its table on first use, behind a costly
    // entry. The first call takes its own function, so that the usual one
    // makes no call of its own before handing over.
    const InterfaceDescription* description = description_.load(std::memory_order_acquire);
    if (!description) return InvokeFirst(member, flags, params, result, exception, argument_error);
    return description->Invoke(static_cast<I*>(this), member, flags, params, result, exception, argument_error);
  }

 private:
  [[gnu::noinline]] HRESULT InvokeFirst(DISPID member, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                                        EXCEPINFO* exception, uint32_t* argument_error) {
    const InterfaceDescription& description = I::members();
    description_.store(&description, std::memory_order_release);
    return description.Invoke(static_cast<I*>(this), member, flags, params, result, exception, argument_error);
  }

  static inline std::atomic<const InterfaceDescription*> description_{nullptr};
};

template <class Derived, class Default, class... More>
class ServerObject : public DispatchOf<Default>, public DispatchOf<More>... {
 public:
  using DefaultInterface = Default;
  // The source of error information; a class sets its program id.
  static constexpr const char* kProgId = "";

  HRESULT QueryInterface(const IID& interface_id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (interface_id == IUnknown::iid || interface_id == IDispatch::iid || interface_id == Default::iid) {
      *object = static_cast<Default*>(this);
    } else {
      (void)((interface_id == More::iid ? (*object = static_cast<More*>(this), true) : false) || ...);
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  ServerObject(const ServerObject&) = delete;
  ServerObject& operator=(const ServerObject&) = delete;

 protected:
  ServerObject() { module::Lock(); }
  ~ServerObject() override { module::Unlock(); }

  // Runs a member's body at the boundary, with the class's program id as
  // the source of error information.
  template <class F>
  HRESULT Guard(F&& body) noexcept {
    return automation::Guard(Derived::kProgId, std::forward<F>(body));
  }

 private:
  uint32_t references_ = 0;
};

// A new object with one reference, through its default interface.
template <class T, class... Args>
ComPtr<typename T::DefaultInterface> New(Args&&... args) {
  return ComPtr<typename T::DefaultInterface>::Share(
      static_cast<typename T::DefaultInterface*>(new T(std::forward<Args>(args)...)));
}

}  // namespace tavinor::automation
