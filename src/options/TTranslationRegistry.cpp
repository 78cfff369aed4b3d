/*
 * Keeps one process-wide list of caption callbacks, each tied to the life of its owner.
 * TranslationAll sets the application's direction first and then runs the callbacks from a sorted
 * copy of the list.
 */
#include "options/TTranslationRegistry.h"

#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "storage/SharedModel.h"

namespace vantrel {

namespace {

struct TEntry {
  TTranslationSlot slot;
  QPointer<QObject> owner;
  std::function<void()> translation;
};

std::vector<TEntry> &Entries() {
  static std::vector<TEntry> entries;
  return entries;
}

}  // namespace

void RegisterTranslation(TTranslationSlot slot, QObject *owner, std::function<void()> translation) {
  UnregisterTranslation(owner);
  Entries().push_back({slot, owner, std::move(translation)});
  // QPointers to owner are already null when destroyed is emitted, so the entry is found by the
  // null test in UnregisterTranslation, not by comparing addresses.
  QObject::connect(owner, &QObject::destroyed, [owner] { UnregisterTranslation(owner); });
}

void UnregisterTranslation(QObject *owner) {
  auto &e = Entries();
  e.erase(std::remove_if(e.begin(), e.end(), [owner](const TEntry &x) { return x.owner == owner || !x.owner; }),
          e.end());
}

Qt::LayoutDirection LanguageDirection() {
  return AppSettings.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

void TranslationAll() {
  // A program without a QGuiApplication has no layout direction to set.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    QGuiApplication::setLayoutDirection(LanguageDirection());
  // A copy: a Translation may register or drop windows while we walk.
  std::vector<TEntry> entries = Entries();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry &a, const TEntry &b) { return a.slot < b.slot; });
  // An owner destroyed by an earlier callback has a null pointer in the copy too and is skipped.
  for (const TEntry &e : entries)
    if (e.owner) e.translation();
}

}  // namespace vantrel
