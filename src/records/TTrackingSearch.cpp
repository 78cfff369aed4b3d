/*
 * Maps an item number to one TCheckState member of a model's alarm record. Reading and writing
 * share this one mapping, so they cannot disagree about the order.
 */
#include "records/TTrackingSearch.h"

#include <stdexcept>

namespace vantrel {

namespace {
// Item k of each model's alarm record, in field order.
template <typename Search>
auto ItemRef(Search &s, TTrackerModel model, int k) -> decltype(&s.ZRAlarm.VALID) {
  // The lists hold addresses so that SetAlarmState can write through the result. Position is the
  // contract and differs by model: item 3 is Input3 for ZR but Output1 for PX740, and PX26, with
  // items 0 to 2, throws for it.
  auto pick = [k](auto &rec, std::initializer_list<decltype(&rec.VALID)> items) -> decltype(&rec.VALID) {
    if (k < 0 || k >= static_cast<int>(items.size())) throw std::out_of_range("alarm item out of range");
    return items.begin()[k];
  };
  switch (model) {
    case TTrackerModel::ZR: {
      auto &r = s.ZRAlarm;
      return pick(r, {&r.VALID, &r.Input1, &r.Input2, &r.Input3, &r.Input4, &r.Output1});
    }
    case TTrackerModel::PX740: {
      auto &r = s.PX740Alarm;
      return pick(r, {&r.VALID, &r.Input1, &r.Input2, &r.Output1});
    }
    case TTrackerModel::PX580: {
      auto &r = s.PX580Alarm;
      return pick(r, {&r.VALID, &r.Input1, &r.Input2, &r.Input3, &r.Input4, &r.Input5, &r.Output1, &r.Output2,
                      &r.Output3, &r.Output4, &r.Output5});
    }
    case TTrackerModel::PX26: {
      auto &r = s.PX26Alarm;
      return pick(r, {&r.VALID, &r.Input1, &r.Input2});
    }
    case TTrackerModel::M7: {
      auto &r = s.M7Alarm;
      return pick(r, {&r.VALID, &r.Input1, &r.Input2, &r.Input3, &r.Output1, &r.Output2, &r.Output3});
    }
    case TTrackerModel::LW452: {
      auto &r = s.LW452Alarm;
      return pick(r, {&r.VALID, &r.Input1, &r.Input2, &r.Output1});
    }
    case TTrackerModel::GB3600: {
      auto &r = s.GB3600Alarm;
      return pick(r, {&r.VALID, &r.Input1, &r.Input2, &r.Input3, &r.Output1, &r.Output2});
    }
  }
  throw std::out_of_range("tracker model out of range");
}
}  // namespace

TCheckState TTrackingSearch::AlarmState(TTrackerModel model, int k) const {
  // The cast lets the one helper serve const searches too; the state is only read and returned by
  // value, so the search stays unchanged.
  return *ItemRef(const_cast<TTrackingSearch &>(*this), model, k);
}

void TTrackingSearch::SetAlarmState(TTrackerModel model, int k, TCheckState state) { *ItemRef(*this, model, k) = state; }

}  // namespace vantrel
