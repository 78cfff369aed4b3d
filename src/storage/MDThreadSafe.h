#pragma once
// Lock-guarded containers shared between the UI thread and worker threads.
// Every single operation is atomic; a check followed by an action is two
// operations (use Lock/Unlock around both where that matters).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QHash>

namespace vantrel {

class TMDThreadSafe {
 public:
  TMDThreadSafe() = default;
  virtual ~TMDThreadSafe() = default;
  TMDThreadSafe(const TMDThreadSafe &) = delete;
  TMDThreadSafe &operator=(const TMDThreadSafe &) = delete;
  void Lock() { FCriticalSection.lock(); }
  void Unlock() { FCriticalSection.unlock(); }

 protected:
  // Recursive so that a caller holding Lock() can still use the operations.
  mutable std::recursive_mutex FCriticalSection;
};

class EAssertionFailed : public std::logic_error {
 public:
  EAssertionFailed() : std::logic_error("Assertion failure (MDThreadSafe)") {}
};

class TMDStringArray : public TMDThreadSafe {
 public:
  int Count() const {
    std::lock_guard g(FCriticalSection);
    return static_cast<int>(FValue.size());
  }
  void Add(const QString &AValue) {
    std::lock_guard g(FCriticalSection);
    FValue.push_back(AValue);
  }
  // A bad index is a programming error; it raises EAssertionFailed (an
  // exception, so a worker's outer handler still ends cleanly).
  void Delete(int AIndex) {
    std::lock_guard g(FCriticalSection);
    if (AIndex < 0 || AIndex >= static_cast<int>(FValue.size())) throw EAssertionFailed();
    FValue.erase(FValue.begin() + AIndex);
  }
  void Clear() {
    std::lock_guard g(FCriticalSection);
    FValue.clear();
  }
  int IndexOf(const QString &AValue) const {
    std::lock_guard g(FCriticalSection);
    for (size_t i = 0; i < FValue.size(); ++i)
      if (FValue[i] == AValue) return static_cast<int>(i);
    return -1;
  }
  QString Get(int Index) const {
    std::lock_guard g(FCriticalSection);
    return FValue.at(static_cast<size_t>(Index));
  }
  QStringList ToList() const {
    std::lock_guard g(FCriticalSection);
    return QStringList(FValue.begin(), FValue.end());
  }

 private:
  std::vector<QString> FValue;
};

class EKeyNotFound : public std::runtime_error {
 public:
  EKeyNotFound() : std::runtime_error("Item not found") {}
};
class EDuplicateKey : public std::runtime_error {
 public:
  EDuplicateKey() : std::runtime_error("Duplicates not allowed") {}
};

template <typename K, typename V>
class TMDDic : public TMDThreadSafe {
 public:
  using TDictionary = QHash<K, V>;
  // The inner dictionary itself; unprotected once returned.
  TDictionary &GetValue() {
    std::lock_guard g(FCriticalSection);
    return FValue;
  }
  V GetItem(const K &Key) const {
    std::lock_guard g(FCriticalSection);
    auto it = FValue.constFind(Key);
    if (it == FValue.constEnd()) throw EKeyNotFound();
    return it.value();
  }
  // Copy of the value, or fallback when the key is absent (one operation).
  V Value(const K &Key, const V &fallback = V()) const {
    std::lock_guard g(FCriticalSection);
    return FValue.value(Key, fallback);
  }
  int Count() const {
    std::lock_guard g(FCriticalSection);
    return static_cast<int>(FValue.size());
  }
  int GetCount() const { return Count(); }
  void Add(const K &Key, const V &Value) {
    std::lock_guard g(FCriticalSection);
    if (FValue.contains(Key)) throw EDuplicateKey();
    FValue.insert(Key, Value);
  }
  void AddOrSetValue(const K &Key, const V &Value) {
    std::lock_guard g(FCriticalSection);
    FValue.insert(Key, Value);
  }
  void Remove(const K &Key) {
    std::lock_guard g(FCriticalSection);
    FValue.remove(Key);
  }
  void Clear() {
    std::lock_guard g(FCriticalSection);
    FValue.clear();
  }
  bool ContainsKey(const K &Key) const {
    std::lock_guard g(FCriticalSection);
    return FValue.contains(Key);
  }
  std::vector<std::pair<K, V>> ToArray() const {
    std::lock_guard g(FCriticalSection);
    std::vector<std::pair<K, V>> out;
    out.reserve(FValue.size());
    for (auto it = FValue.constBegin(); it != FValue.constEnd(); ++it) out.emplace_back(it.key(), it.value());
    return out;
  }
  // The whole content as one implicitly shared copy: no element is copied
  // unless the dictionary changes while the copy lives.
  TDictionary Snapshot() const {
    std::lock_guard g(FCriticalSection);
    return FValue;
  }
  // Replaces the whole content in one operation (readers never see it half filled).
  void Assign(TDictionary value) {
    std::lock_guard g(FCriticalSection);
    FValue = std::move(value);
  }

 private:
  TDictionary FValue;
};

// A FIFO queue that owns its objects.
template <typename T>
class TMDObjQueue : public TMDThreadSafe {
 public:
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }
  ~TMDObjQueue() override { Clear(); }
  void Enqueue(T *AItem) {
    std::lock_guard g(FCriticalSection);
    FValue.push_back(AItem);
  }
  void Dequeue() {
    std::lock_guard g(FCriticalSection);
    if (FValue.empty()) return;
    T *head = FValue.front();
    FValue.pop_front();
    if (FOwnsObjects) delete head;
  }
  // Removes the head and hands it to the caller (null when empty).
  std::unique_ptr<T> Extract() {
    std::lock_guard g(FCriticalSection);
    if (FValue.empty()) return nullptr;
    T *head = FValue.front();
    FValue.pop_front();
    return std::unique_ptr<T>(head);
  }
  bool IsEmpty() const {
    std::lock_guard g(FCriticalSection);
    return FValue.empty();
  }
  int Count() const {
    std::lock_guard g(FCriticalSection);
    return static_cast<int>(FValue.size());
  }
  void Clear() {
    std::lock_guard g(FCriticalSection);
    if (FOwnsObjects)
      for (T *p : FValue) delete p;
    FValue.clear();
  }
  std::deque<T *> &GetValue() {
    std::lock_guard g(FCriticalSection);
    return FValue;
  }

 private:
  bool FOwnsObjects = true;
  std::deque<T *> FValue;
};

// A list of object pointers with its own lock. It frees its items only via
// ClearAndFree, or on destruction when OwnsObjects is set.
template <typename T>
class TMDList {
 public:
  TMDList() = default;
  ~TMDList() {
    if (FOwnsObjects) ClearAndFree();
  }
  TMDList(const TMDList &) = delete;
  TMDList &operator=(const TMDList &) = delete;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }

  int Count() const {
    std::lock_guard g(FLock);
    return static_cast<int>(FItems.size());
  }
  // True when the list is absent or holds fewer than AValue items.
  static bool IsCountLessThan(const TMDList *list, uint32_t AValue) {
    return list == nullptr || static_cast<uint32_t>(list->Count()) < AValue;
  }
  bool IsCountLessThan(uint32_t AValue) const { return IsCountLessThan(this, AValue); }
  bool IsEmpty() const { return IsCountLessThan(1); }
  void Add(T *item) {
    std::lock_guard g(FLock);
    FItems.push_back(item);
  }
  void Remove(T *item) {
    std::lock_guard g(FLock);
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
      if (*it == item) {
        FItems.erase(it);
        return;
      }
  }
  bool Contains(T *item) const {
    std::lock_guard g(FLock);
    for (T *p : FItems)
      if (p == item) return true;
    return false;
  }
  T *Pop() {
    std::lock_guard g(FLock);
    if (FItems.empty()) return nullptr;
    T *last = FItems.back();
    FItems.pop_back();
    return last;
  }
  T *Pull() {
    std::lock_guard g(FLock);
    if (FItems.empty()) return nullptr;
    T *first = FItems.front();
    FItems.erase(FItems.begin());
    return first;
  }
  bool Delete(int I) {
    std::lock_guard g(FLock);
    if (!FItems.empty() && I >= 0 && I < static_cast<int>(FItems.size())) FItems.erase(FItems.begin() + I);
    return true;
  }
  T *Get(int Index) const {
    std::lock_guard g(FLock);
    return FItems.at(static_cast<size_t>(Index));
  }
  std::vector<T *> Snapshot() const {
    std::lock_guard g(FLock);
    return FItems;
  }
  void Assign(const std::vector<T *> &AList) {
    std::lock_guard g(FLock);
    FItems.reserve(AList.capacity());
    FItems.assign(AList.begin(), AList.end());
  }
  // Takes the source's lock first, then this list's own.
  void Assign(const TMDList &AThreadList) {
    if (&AThreadList == this) return;
    std::lock_guard source(AThreadList.FLock);
    std::lock_guard g(FLock);
    FItems.reserve(AThreadList.FItems.capacity());
    FItems.assign(AThreadList.FItems.begin(), AThreadList.FItems.end());
  }
  void ClearAndFree() {
    std::vector<T *> items;
    {
      std::lock_guard g(FLock);
      items.swap(FItems);
    }
    for (T *p : items) delete p;
  }
  void Clear() {
    std::lock_guard g(FLock);
    FItems.clear();
  }

 private:
  mutable std::mutex FLock;
  std::vector<T *> FItems;
  bool FOwnsObjects = false;
};

}  // namespace vantrel
