// The reference-counted, aggregatable object base shared by every object
// whose interface is identified by a GUID.
#pragma once

#include "platform/com.h"

// Counts live objects module-wide, so that tests can see leaks.
class XBaseObject {
 public:
  XBaseObject();
  ~XBaseObject();
  XBaseObject(const XBaseObject&) = delete;
  XBaseObject& operator=(const XBaseObject&) = delete;

  static LONG LiveObjectCount();
};

struct INonDelegatinXUnknown {
  virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;

 protected:
  ~INonDelegatinXUnknown() = default;
};

class XUnknown : public INonDelegatinXUnknown, public XBaseObject {
 public:
  XUnknown();
  virtual ~XUnknown() = default;

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
  ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

  // What the public interfaces forward their QueryInterface, AddRef and
  // Release to; nothing in the library is aggregated, so it is the object's
  // own identity.
  IUnknown* Owner() const { return owner_; }

  // Answers `iid` with `candidate` when they match: the usual step of a
  // NonDelegatingQueryInterface override.
  template <class Interface>
  static bool AnswerInterface(REFIID iid, REFIID wanted, Interface* candidate, void** out) {
    if (!IsEqualGUID(iid, wanted)) return false;
    *out = candidate;
    candidate->AddRef();
    return true;
  }

 private:
  // The non-delegating part seen as an IUnknown: the one pointer every
  // interface of the object answers for IID_IUnknown.
  class Identity final : public IUnknown {
   public:
    explicit Identity(XUnknown& outer) : outer_(outer) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
      return outer_.NonDelegatingQueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return outer_.NonDelegatingAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return outer_.NonDelegatingRelease(); }

   private:
    XUnknown& outer_;
  };

  Identity identity_{*this};
  IUnknown* owner_;
  LONG volatile referenceCount_ = 0;
};

// The delegating trio for a class whose XUnknown part follows its first
// interface: `class CThing : public XUnknownObject<IThing>`.
template <class Interface>
class XUnknownObject : public Interface, public XUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return Owner()->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Owner()->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Owner()->Release(); }
};
