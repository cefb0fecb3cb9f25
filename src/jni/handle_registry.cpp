#include "jni/handle_registry.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vex {

namespace {

constexpr int kGenerationShift = 48;
constexpr uint64_t kAddressMask = (uint64_t{1} << kGenerationShift) - 1;
constexpr uint64_t kGenerationLimit = 0x7FFF;  // bits 48-62

struct Entry {
  HandleType type;
  const void* owner;
  uint64_t root;  // address of the root the handle belongs to, 0 for none
  uint16_t generation;
  bool orphan;  // the owner was closed: only the close of the handle is left
  bool parked = false;  // a call has it to itself for a while (parkHandle)
  std::thread::id parker;
};

struct Root {
  int64_t uses = 0;
  bool closing = false;
  bool deferred = false;  // the close left its last steps to the last use
  bool tearing = false;   // the orphan callbacks run: the closable handles wait for them
  const RootClose* how = nullptr;
};

struct Registry {
  std::mutex lock;
  std::condition_variable idle;  // a use of a closing root was given back, or a teardown ended
  std::unordered_map<uint64_t, Entry> entries;
  std::unordered_map<uint64_t, Root> roots;  // node-based: a Root stays put while others come and go
  // Calls running with each object (by address), whatever became of its
  // entry since: a close or a reload of the object waits for the others'.
  std::unordered_map<uint64_t, int64_t> busy;
  uint64_t nextGeneration = 1;
};

// The uses this thread holds, per root, and its calls per object: a close
// waits only for the others'.
using OwnCounts = std::vector<std::pair<uint64_t, int64_t>>;
thread_local OwnCounts tOwnUses;
thread_local OwnCounts tOwnBusy;

int64_t ownCount(const OwnCounts& own, uint64_t key) {
  for (const auto& [k, n] : own) {
    if (k == key) return n;
  }
  return 0;
}

void addOwnCount(OwnCounts& own, uint64_t key, int64_t delta) {
  for (size_t i = 0; i < own.size(); ++i) {
    if (own[i].first == key) {
      own[i].second += delta;
      if (own[i].second == 0) {
        own[i] = own.back();
        own.pop_back();
      }
      return;
    }
  }
  own.emplace_back(key, delta);
}

int64_t ownUses(uint64_t root) { return ownCount(tOwnUses, root); }
void addOwnUse(uint64_t root, int64_t delta) { addOwnCount(tOwnUses, root, delta); }

// One call more or less with the object at `address` (caller holds the lock).
void addBusy(Registry& r, uint64_t address, int64_t delta) {
  auto it = r.busy.try_emplace(address, 0).first;
  it->second += delta;
  if (it->second == 0) r.busy.erase(it);
  addOwnCount(tOwnBusy, address, delta);
}

// Calls of other threads with the object at `address` (caller holds the lock).
int64_t othersBusy(const Registry& r, uint64_t address) {
  auto it = r.busy.find(address);
  return (it != r.busy.end() ? it->second : 0) - ownCount(tOwnBusy, address);
}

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

void* objectAt(uint64_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

// The generation of a new entry at `address` (caller holds the lock); `old`
// is the entry it replaces, if any. An address past 48 bits cannot carry a
// generation: it is entered bare.
uint16_t freshGeneration(Registry& r, uint64_t address, const Entry* old) {
  if ((address & ~kAddressMask) != 0) return 0;
  uint16_t generation = static_cast<uint16_t>(r.nextGeneration);
  r.nextGeneration = r.nextGeneration % kGenerationLimit + 1;
  // Never the generation a stale copy of the last handle at this address carries.
  if (old != nullptr && old->generation == generation) {
    generation = static_cast<uint16_t>(r.nextGeneration);
    r.nextGeneration = r.nextGeneration % kGenerationLimit + 1;
  }
  return generation;
}

// The root a new entry with this owner belongs to (caller holds the lock).
uint64_t rootOfOwner(Registry& r, const void* owner) {
  if (owner == nullptr) return 0;
  const uint64_t address = reinterpret_cast<uintptr_t>(owner);
  auto it = r.entries.find(address);
  if (it != r.entries.end() && !it->second.orphan && it->second.root != 0) return it->second.root;
  return r.roots.count(address) != 0 ? address : 0;
}

// Takes one use of the entry's root for the calling thread: false when the
// root is closing and `evenClosing` is not set (caller holds the lock).
bool takeUse(Registry& r, const Entry& e, bool evenClosing, const void** root) {
  if (root != nullptr) *root = nullptr;
  if (e.root == 0) return true;
  auto it = r.roots.find(e.root);
  if (it == r.roots.end() || (it->second.closing && !evenClosing)) return false;
  if (root == nullptr) return true;
  it->second.uses++;
  addOwnUse(e.root, 1);
  *root = objectAt(e.root);
  return true;
}

// The last steps of a root's close, once no use is left: entered with the
// lock held, which it lets go before the callbacks run.
void finishClose(Registry& r, std::unique_lock<std::mutex>& hold, uint64_t address) {
  Root& root = r.roots[address];
  const RootClose* how = root.how;
  root.tearing = true;
  std::vector<std::pair<void*, HandleType>> kept;
  for (auto it = r.entries.begin(); it != r.entries.end();) {
    if (it->second.root != address || it->second.orphan) {
      ++it;
      continue;
    }
    bool closable = false;
    for (int32_t k = 0; k < how->closableCount; ++k) closable = closable || how->closable[k] == it->second.type;
    if (closable) {
      kept.emplace_back(objectAt(it->first), it->second.type);
      ++it;
    } else {
      it = r.entries.erase(it);
    }
  }
  hold.unlock();
  // Outside the lock: the callbacks close things that own handles too. A
  // close of one of these handles on another thread waits until they ran.
  if (how->onOrphan != nullptr) {
    for (const auto& [object, type] : kept) how->onOrphan(object, type);
  }
  hold.lock();
  for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
    if (it->second.root == address && !it->second.orphan) {
      it->second.orphan = true;
      it->second.root = 0;
    }
  }
  r.roots.erase(address);
  r.idle.notify_all();
  hold.unlock();
  how->teardown(objectAt(address));
}

}  // namespace

int64_t registerHandle(void* object, HandleType type, const void* owner) {
  if (object == nullptr) return 0;
  const uint64_t address = reinterpret_cast<uintptr_t>(object);
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto it = r.entries.find(address);
  if (it != r.entries.end() && it->second.type == type && !it->second.orphan) {
    // The same live object handed out again keeps its handle.
    if (owner != nullptr) {
      it->second.owner = owner;
      if (it->second.root != address) it->second.root = rootOfOwner(r, owner);
    }
    return makeHandle(address, it->second.generation);
  }
  const uint16_t generation = freshGeneration(r, address, it != r.entries.end() ? &it->second : nullptr);
  r.entries[address] = Entry{type, owner, rootOfOwner(r, owner), generation, false, false, {}};
  return makeHandle(address, generation);
}

int64_t registerClosableHandle(void* object, HandleType type) {
  if (object == nullptr) return 0;
  const uint64_t address = reinterpret_cast<uintptr_t>(object);
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto it = r.entries.find(address);
  if (it != r.entries.end() && it->second.type == type && it->second.orphan) {
    return makeHandle(address, it->second.generation);
  }
  const uint16_t generation = freshGeneration(r, address, it != r.entries.end() ? &it->second : nullptr);
  r.entries[address] = Entry{type, nullptr, 0, generation, true, false, {}};
  return makeHandle(address, generation);
}

int64_t registerRootHandle(void* object, HandleType type) {
  const int64_t handle = registerHandle(object, type, nullptr);
  if (handle == 0) return 0;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  const uint64_t address = addressOf(handle);
  r.roots[address] = Root{};
  r.entries[address].root = address;
  return handle;
}

void* lookupHandle(int64_t handle, HandleType type) { return lookupHandle(handle, type, nullptr, nullptr); }

void* lookupHandle(int64_t handle, HandleType type, const void** owner, const void** root) {
  Registry& r = registry();
  std::unique_lock<std::mutex> hold(r.lock);
  const Entry* e = find(r, handle, type);
  // A parked handle: a call that begins waits until it is given back (or
  // closed); one already inside another call is refused instead, as the
  // parking call may be waiting for that call to end.
  while (e != nullptr && e->parked && e->parker != std::this_thread::get_id()) {
    if (!tOwnUses.empty() || !tOwnBusy.empty()) return nullptr;
    r.idle.wait(hold);
    e = find(r, handle, type);
  }
  if (e == nullptr || e->orphan || !takeUse(r, *e, false, root)) return nullptr;
  if (owner != nullptr) *owner = e->owner;
  if (root != nullptr && *root != nullptr) addBusy(r, addressOf(handle), 1);
  return objectAt(addressOf(handle));
}

void releaseUse(const void* root, const void* object) {
  if (root == nullptr) return;
  if (object != nullptr) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    addBusy(r, reinterpret_cast<uintptr_t>(object), -1);
    r.idle.notify_all();
  }
  releaseRootUse(root);
}

void awaitOthersDone(const void* object) {
  if (object == nullptr) return;
  const uint64_t address = reinterpret_cast<uintptr_t>(object);
  Registry& r = registry();
  std::unique_lock<std::mutex> hold(r.lock);
  r.idle.wait(hold, [&] { return othersBusy(r, address) <= 0; });
}

bool parkHandle(int64_t handle, HandleType type) {
  Registry& r = registry();
  std::unique_lock<std::mutex> hold(r.lock);
  Entry* e = find(r, handle, type);
  if (e == nullptr || e->orphan || (e->parked && e->parker != std::this_thread::get_id())) return false;
  e->parked = true;
  e->parker = std::this_thread::get_id();
  const uint64_t address = addressOf(handle);
  r.idle.wait(hold, [&] { return othersBusy(r, address) <= 0; });
  return true;
}

void unparkHandle(int64_t handle, HandleType type) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  Entry* e = find(r, handle, type);
  if (e != nullptr && e->parked && e->parker == std::this_thread::get_id()) e->parked = false;
  r.idle.notify_all();
}

void releaseRootUse(const void* root) {
  if (root == nullptr) return;
  const uint64_t address = reinterpret_cast<uintptr_t>(root);
  Registry& r = registry();
  std::unique_lock<std::mutex> hold(r.lock);
  auto it = r.roots.find(address);
  if (it == r.roots.end()) return;
  it->second.uses--;
  addOwnUse(address, -1);
  if (!it->second.closing) return;
  if (it->second.deferred && it->second.uses == 0) {
    finishClose(r, hold, address);
    return;
  }
  r.idle.notify_all();
}

void* releaseHandle(int64_t handle, HandleType type, bool* orphan, const void** root) {
  Registry& r = registry();
  std::unique_lock<std::mutex> hold(r.lock);
  if (root != nullptr) *root = nullptr;
  const Entry* e = find(r, handle, type);
  // A handle its root's close is giving back what it holds: its own close
  // comes after that.
  for (;;) {
    if (e == nullptr || e->orphan || e->root == 0) break;
    auto it = r.roots.find(e->root);
    if (it == r.roots.end() || !it->second.tearing) break;
    r.idle.wait(hold);
    e = find(r, handle, type);
  }
  if (e == nullptr) return nullptr;
  if (orphan != nullptr) *orphan = e->orphan;
  // The root's own handle goes only through closeRootHandle.
  if (e->root == addressOf(handle)) return nullptr;
  if (!e->orphan && !takeUse(r, *e, true, root)) return nullptr;
  r.entries.erase(addressOf(handle));
  r.idle.notify_all();  // calls waiting for it while parked now find it closed
  return objectAt(addressOf(handle));
}

bool closeRootHandle(int64_t handle, HandleType type, const RootClose* how) {
  Registry& r = registry();
  std::unique_lock<std::mutex> hold(r.lock);
  const Entry* e = find(r, handle, type);
  const uint64_t address = addressOf(handle);
  if (e == nullptr || e->orphan || e->root != address) return false;
  auto it = r.roots.find(address);
  if (it == r.roots.end() || it->second.closing) return false;
  Root& root = it->second;
  root.closing = true;
  root.how = how;
  r.entries.erase(address);
  if (how->cancel != nullptr) {
    for (const auto& [object, entry] : r.entries) {
      if (entry.root == address && !entry.orphan) how->cancel(objectAt(object), entry.type);
    }
  }
  // Calls that began before wait no longer than their own end; this
  // thread's own (a close from inside a call) cannot end while it waits.
  const int64_t own = ownUses(address);
  r.idle.wait(hold, [&] { return root.uses == own; });
  if (root.uses != 0) {
    root.deferred = true;
    return true;
  }
  finishClose(r, hold, address);
  return true;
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
        it->second.root = 0;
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
