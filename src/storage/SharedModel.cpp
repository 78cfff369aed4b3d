#include "storage/SharedModel.h"

namespace vantrel {

TSettings AppSettings;
TMDDic<QString, TTrackerObj> TrackersDic;
TMDDic<QString, TGFObj> GeoFencesDic;
TMDDic<QString, TPOIObj> PoisDic;
TMDDic<QString, THostObj> HostsDic;
TMDDic<QString, QString> LastUpdatesDic;

}  // namespace vantrel
