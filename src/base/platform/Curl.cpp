/*
 * Runs libcurl's global initialisation once, even when several threads call together.
 */
#include "platform/Curl.h"

#include <curl/curl.h>

#include <mutex>

namespace vx {

void curlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

} // namespace vx
