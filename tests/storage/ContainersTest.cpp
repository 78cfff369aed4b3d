/*
 * The tests check the thread-safe list, string array, dictionary and object queue, first from one
 * thread and then under contention. The single-threaded part pins down edge cases and who frees an
 * object, using TCounted to count live instances. The threaded part gives every writer values that
 * can be told apart, so a lost, repeated or half-written entry shows up in the totals after the
 * joins. The ownership checks assume that no counted object is alive when a test starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "storage/MDThreadSafe.h"

using namespace vantrel;

namespace {

// Counts live instances so ownership mistakes (leak or double free) show.
struct TCounted {
  // Atomic because producers create and consumers delete objects at the same time.
  static inline std::atomic<int> Alive{0};
  int Value;
  explicit TCounted(int v) : Value(v) { ++Alive; }
  ~TCounted() { --Alive; }
};

struct TPair {
  QString a, b;  // always equal when written; a torn copy would differ
};

// Each thread gets its own copy of body and its index. Joining before the return keeps the
// caller's locals, which the lambdas use by reference, alive long enough.
template <typename F>
void RunThreads(int count, F body) {
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
  for (auto &t : threads) t.join();
}

}  // namespace

TEST(Containers, SingleThreadEdgeCases) {
  TMDList<TCounted> list;
  EXPECT_EQ(list.Pop(), nullptr);
  EXPECT_EQ(list.Pull(), nullptr);
  EXPECT_TRUE(list.Delete(0));  // empty: nothing removed, still true
  // A null list counts as shorter even than 0, a limit that no real list is below.
  EXPECT_TRUE(TMDList<TCounted>::IsCountLessThan(nullptr, 0));
  EXPECT_TRUE(TMDList<TCounted>::IsCountLessThan(nullptr, 1));
  EXPECT_TRUE(list.IsEmpty());
  // These objects live on the stack, which works only because a TMDList does not own its items by
  // default.
  TCounted a(1), b(2), c(3);
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  // The comparison is strict: with three items, 3 is not enough and 4 is.
  EXPECT_FALSE(list.IsCountLessThan(3));
  EXPECT_TRUE(list.IsCountLessThan(4));
  // Pop takes from the end and Pull from the front, so b is left and moves to index 0.
  EXPECT_EQ(list.Pop(), &c);
  EXPECT_EQ(list.Pull(), &a);
  EXPECT_EQ(list.Get(0), &b);

  TMDStringArray arr;
  arr.Add("Abc");
  arr.Add("abc");
  EXPECT_EQ(arr.IndexOf("abc"), 1);  // case-sensitive
  EXPECT_EQ(arr.IndexOf("ABC"), -1);
  // Valid indexes are 0 and 1 here; 2 is the first one past the end. After Clear even 0 is
  // refused.
  EXPECT_THROW(arr.Delete(2), EAssertionFailed);
  arr.Delete(0);
  EXPECT_EQ(arr.Get(0), "abc");
  arr.Clear();
  EXPECT_THROW(arr.Delete(0), EAssertionFailed);

  TMDDic<QString, QString> dic;
  dic.Add("k", "v");
  // Add refuses a key that exists, while AddOrSetValue overwrites it. Keys are case-sensitive, so
  // "K" is not found.
  EXPECT_THROW(dic.Add("k", "w"), EDuplicateKey);
  EXPECT_THROW(dic.GetItem("K"), EKeyNotFound);
  dic.AddOrSetValue("k", "w");
  EXPECT_EQ(dic.GetItem("k"), "w");
  // Removing an absent key is silently ignored, unlike reading one.
  dic.Remove("missing");
  EXPECT_EQ(dic.Count(), 1);
}

TEST(Containers, OwnershipOfQueuesAndLists) {
  ASSERT_EQ(TCounted::Alive, 0);
  {
    TMDObjQueue<TCounted> queue;
    EXPECT_TRUE(queue.OwnsObjects());
    for (int i = 0; i < 4; ++i) queue.Enqueue(new TCounted(i));
    // The queue holds 0 to 3. Dequeue deletes 0, Extract hands out 1 without deleting it, and 2
    // and 3 stay inside.
    queue.Dequeue();  // frees the head
    EXPECT_EQ(TCounted::Alive, 3);
    std::unique_ptr<TCounted> taken = queue.Extract();  // caller owns it now
    EXPECT_EQ(taken->Value, 1);
    EXPECT_EQ(queue.Count(), 2);
  }  // the queue frees the two still in it, `taken` its own
  EXPECT_EQ(TCounted::Alive, 0);

  auto *x = new TCounted(1), *y = new TCounted(2);
  {
    TMDList<TCounted> notOwning;
    notOwning.Add(x);
    TMDList<TCounted> copy;
    // Assign copies the pointers, not the objects, so both lists refer to x and neither may free
    // it.
    copy.Assign(notOwning);
    EXPECT_EQ(copy.Snapshot(), std::vector<TCounted *>({x}));
  }
  EXPECT_EQ(TCounted::Alive, 2);  // OwnsObjects false after construction: nothing freed
  {
    TMDList<TCounted> owning;
    // From here the list is responsible for x and y, and its destructor is what brings the count
    // back to zero.
    owning.SetOwnsObjects(true);
    owning.Add(x);
    owning.Add(y);
  }
  EXPECT_EQ(TCounted::Alive, 0);
}

TEST(ContainersThreads, ToArrayIsAlwaysABeforeOrAfterSnapshot) {
  constexpr int N = 3000;
  TMDDic<int, TPair> dic;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < N; ++i) dic.Add(i, {QString::number(i), QString::number(i)});
    done = true;
  });
  size_t previous = 0, snapshots = 0;
  bool consistent = true;
  // The second condition guarantees at least one snapshot even if the writer finishes before this
  // loop starts.
  while (!done || snapshots == 0) {
    auto items = dic.ToArray();
    ++snapshots;
    // No order is assumed for the returned pairs; sorting by key lets the position be compared
    // with the key.
    std::sort(items.begin(), items.end(), [](auto &l, auto &r) { return l.first < r.first; });
    // Keys added in order 0..N-1: a whole snapshot is exactly 0..m-1, m never shrinking.
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].first != static_cast<int>(i) || items[i].second.a != items[i].second.b ||
          items[i].second.a.toInt() != items[i].first)
        consistent = false;
    // The writer only adds, so a later snapshot with fewer items would mean that one of them was
    // incomplete.
    if (items.size() < previous) consistent = false;
    previous = items.size();
  }
  writer.join();
  EXPECT_TRUE(consistent);
  EXPECT_EQ(dic.ToArray().size(), size_t(N));
}

TEST(ContainersThreads, ManyWritersLoseNothing) {
  constexpr int T = 6, N = 2000;
  TMDDic<QString, int> dic;
  TMDStringArray arr;
  RunThreads(T, [&](int t) {
    for (int i = 0; i < N; ++i) {
      // The thread number is part of the key, so no two threads touch the same entry and the
      // totals can be predicted.
      const QString key = QString::number(t) + "-" + QString::number(i);
      dic.AddOrSetValue(key, i);
      arr.Add(key);
      // Odd i are removed again, leaving 1000 of 2000 keys per thread: 6000 in the dictionary,
      // while the array keeps all 12000.
      if (i % 2) dic.Remove(key);
    }
  });
  EXPECT_EQ(dic.Count(), T * N / 2);
  EXPECT_EQ(arr.Count(), T * N);
  // The count alone would miss one key stored twice in place of another; the set shows that all
  // are different.
  std::set<QString> seen;
  for (int i = 0; i < arr.Count(); ++i) seen.insert(arr.Get(i));
  EXPECT_EQ(seen.size(), size_t(T * N));

  // Check-then-act made atomic with Lock/Unlock: never a duplicate-key error.
  TMDDic<int, int> guarded;
  std::atomic<int> duplicates{0};
  RunThreads(T, [&](int) {
    for (int k = 0; k < 500; ++k) {
      // All threads try the same 500 keys. The lock must cover both the check and the Add, and the
      // dictionary's own methods can be called while this thread holds it.
      guarded.Lock();
      try {
        if (!guarded.ContainsKey(k)) guarded.Add(k, k);
      } catch (const EDuplicateKey &) {
        ++duplicates;
      }
      guarded.Unlock();
    }
  });
  EXPECT_EQ(duplicates, 0);
  EXPECT_EQ(guarded.Count(), 500);
}

TEST(ContainersThreads, ProducersAndConsumersHandEachItemOverOnce) {
  constexpr int Producers = 3, Consumers = 3, N = 2000;
  ASSERT_EQ(TCounted::Alive, 0);
  TMDList<TCounted> list;
  auto queue = std::make_unique<TMDObjQueue<TCounted>>();
  std::atomic<int> produced{0};
  // Each consumer writes only to its own slot, so no lock is needed. Slots 0 to 2 take list items;
  // slot 3 takes the queue items of consumer 0.
  std::vector<std::vector<int>> got(Consumers * 2);
  std::vector<std::thread> threads;
  for (int p = 0; p < Producers; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < N; ++i) {
        // List and queue get separate objects with the same value, so each is deleted once.
        // Producer 1, for example, makes 2000 to 3999.
        list.Add(new TCounted(p * N + i));
        queue->Enqueue(new TCounted(p * N + i));
      }
      ++produced;
    });
  for (int c = 0; c < Consumers; ++c)
    threads.emplace_back([&, c] {
      // Take from both ends of the list and the queue head until producers end and all is drained.
      for (;;) {
        // Must be read before trying to take an item: only if the producers had already ended does
        // an empty result mean that nothing more will come.
        const bool finished = produced == Producers;
        TCounted *item = c % 2 ? list.Pop() : list.Pull();
        if (item) {
          got[c].push_back(item->Value);
          delete item;
        }
        // A single consumer empties the queue, so the order of its slot is the order of the queue.
        if (c == 0) {
          if (auto q = queue->Extract()) got[Consumers + c].push_back(q->Value);
        }
        // Consumer 0 may find the list drained earlier than the queue, so it goes on until both
        // are empty.
        if (finished && !item && (c != 0 || queue->IsEmpty())) break;
      }
    });
  for (auto &t : threads) t.join();
  std::vector<int> fromList, fromQueue;
  for (int c = 0; c < Consumers; ++c) fromList.insert(fromList.end(), got[c].begin(), got[c].end());
  fromQueue = got[Consumers];
  std::sort(fromList.begin(), fromList.end());
  std::vector<int> expected(Producers * N);
  for (int i = 0; i < Producers * N; ++i) expected[i] = i;
  // After sorting, equality means that every value was handed over exactly once.
  EXPECT_EQ(fromList, expected);
  // The queue keeps FIFO order per producer.
  for (int p = 0; p < Producers; ++p) {
    // Dividing by N gives the producer, for example 4500 / 2000 = 2. Producers interleave freely,
    // so only the order within one producer is fixed.
    std::vector<int> mine;
    for (int v : fromQueue)
      if (v / N == p) mine.push_back(v);
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
  }
  EXPECT_EQ(fromQueue.size(), size_t(Producers * N));
  EXPECT_EQ(TCounted::Alive, 0);

  // Objects left in a queue are freed with it.
  for (int i = 0; i < 10; ++i) queue->Enqueue(new TCounted(i));
  queue.reset();
  EXPECT_EQ(TCounted::Alive, 0);
}
