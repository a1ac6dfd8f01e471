// Taking and dropping references through interface pointers that may be
// null.
#pragma once

// Adds a reference to `object`, when there is one, and hands it on.
template <class Interface>
Interface* WithReference(Interface* object) {
  if (object != nullptr) object->AddRef();
  return object;
}

// Drops the reference `*object` holds, when it holds one, and clears it.
template <class Interface>
void SafeRelease(Interface** object) {
  if (*object != nullptr) (*object)->Release();
  *object = nullptr;
}
