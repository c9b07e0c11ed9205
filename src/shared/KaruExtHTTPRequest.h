// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shared/KaruExtRecord.h"

namespace brenvik {

enum TRequestMethod : int32_t { rmGET, rmPOST, rmPUT, rmPATCH, rmDELETE };
enum TBodyType : int32_t { btNone, btMultiPartForm, btForm, btRaw };
enum TRawBodyType : int32_t { rbtText, rbtJSON, rbtHTML, rbtXML };

// The request template of "Call API". Keys "HTTPRequest.*"; enumerations cross as ordinals
// (a value out of range is not accepted and leaves the field unchanged).
class TKaruExtHTTPRequest final : public TKaruExtRecord {
 public:
  TLineList Params;   // name=value lines
  TLineList Headers;  // "Name: value" lines
  TLineList Raw;      // the raw body
  TRequestMethod RequestMethod = rmGET;
  std::string RequestURL;
  TBodyType BodyType = btNone;
  TRawBodyType RawBodyType = rbtText;
  // Safeguards of the client: seconds to connect, and seconds a transfer may go without
  // receiving or sending a byte before it fails (0 = no limit).
  int32_t TimeoutConnect = 15;
  int32_t TimeoutIdle = 60;
  // TLS: certificates and host names are verified unless switched off; CAFile adds the
  // certificates of a private CA (PEM) instead of the system's store.
  bool VerifyTLS = true;
  std::string CAFile;

  bool ReadSetting(std::string_view name, std::string_view value) override;
  TSettingPairs Settings() const override;
};

}  // namespace brenvik
