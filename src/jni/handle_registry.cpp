#include "jni/handle_registry.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace vex {

namespace {

constexpr int kGenerationShift = 48;
constexpr uint64_t kAddressMask = (uint64_t{1} << kGenerationShift) - 1;
constexpr uint64_t kGenerationLimit = 0x7FFF;  // bits 48-62

struct Entry {
  HandleType type;
  const void* owner;
  uint16_t generation;
  bool orphan;  // the owner was closed: only the close of the handle is left
};

struct Registry {
  std::mutex lock;
  std::unordered_map<uint64_t, Entry> entries;
  uint64_t nextGeneration = 1;
};

// Never destroyed: exports may run from other libraries' exit handlers.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

uint64_t addressOf(int64_t handle) { return static_cast<uint64_t>(handle) & kAddressMask; }
uint16_t generationOf(int64_t handle) {
  return static_cast<uint16_t>((static_cast<uint64_t>(handle) >> kGenerationShift) & kGenerationLimit);
}
int64_t makeHandle(uint64_t address, uint16_t generation) {
  return static_cast<int64_t>(address | (static_cast<uint64_t>(generation) << kGenerationShift));
}

// The entry a handle names, or null (caller holds the lock).
Entry* find(Registry& r, int64_t handle, HandleType type) {
  if (handle == 0 || (static_cast<uint64_t>(handle) >> 63) != 0) return nullptr;
  auto it = r.entries.find(addressOf(handle));
  if (it == r.entries.end() || it->second.type != type || it->second.generation != generationOf(handle)) {
    return nullptr;
  }
  return &it->second;
}

}  // namespace

int64_t registerHandle(void* object, HandleType type, const void* owner) {
  if (object == nullptr) return 0;
  const uint64_t address = reinterpret_cast<uintptr_t>(object);
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  // An address past 48 bits cannot carry a generation: it is entered bare.
  const bool tagged = (address & ~kAddressMask) == 0;
  auto it = r.entries.find(address);
  if (it != r.entries.end() && it->second.type == type && !it->second.orphan) {
    // The same live object handed out again keeps its handle.
    if (owner != nullptr) it->second.owner = owner;
    return makeHandle(address, it->second.generation);
  }
  uint16_t generation = 0;
  if (tagged) {
    generation = static_cast<uint16_t>(r.nextGeneration);
    r.nextGeneration = r.nextGeneration % kGenerationLimit + 1;
    // Never the generation a stale copy of the last handle at this address carries.
    if (it != r.entries.end() && it->second.generation == generation) {
      generation = static_cast<uint16_t>(r.nextGeneration);
      r.nextGeneration = r.nextGeneration % kGenerationLimit + 1;
    }
  }
  r.entries[address] = Entry{type, owner, generation, false};
  return makeHandle(address, generation);
}

void* lookupHandle(int64_t handle, HandleType type) { return lookupHandle(handle, type, nullptr); }

void* lookupHandle(int64_t handle, HandleType type, const void** owner) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  const Entry* e = find(r, handle, type);
  if (e == nullptr || e->orphan) return nullptr;
  if (owner != nullptr) *owner = e->owner;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(addressOf(handle)));
}

void* releaseHandle(int64_t handle, HandleType type, bool* orphan) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  const Entry* e = find(r, handle, type);
  if (e == nullptr) return nullptr;
  if (orphan != nullptr) *orphan = e->orphan;
  r.entries.erase(addressOf(handle));
  return reinterpret_cast<void*>(static_cast<uintptr_t>(addressOf(handle)));
}

void orphanOwnedHandles(const void* owner, HandleType closable, void (*onOrphan)(void* object)) {
  if (owner == nullptr) return;
  std::vector<void*> kept;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (auto it = r.entries.begin(); it != r.entries.end();) {
      if (it->second.owner != owner || it->second.orphan) {
        ++it;
      } else if (it->second.type == closable) {
        it->second.orphan = true;
        kept.push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(it->first)));
        ++it;
      } else {
        it = r.entries.erase(it);
      }
    }
  }
  // Outside the lock: the callback may close things that own handles too.
  if (onOrphan != nullptr) {
    for (void* object : kept) onOrphan(object);
  }
}

void forgetHandle(const void* object) {
  if (object == nullptr) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.entries.erase(reinterpret_cast<uintptr_t>(object));
}

int64_t liveHandleCount() {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  return static_cast<int64_t>(r.entries.size());
}

}  // namespace vex
