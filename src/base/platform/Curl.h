#pragma once
// libcurl's process-wide start-up, shared by the HTTP and FTP/SFTP clients.

namespace vx {

// Once per process, before the first libcurl call; later calls do nothing.
void curlGlobalInit();

} // namespace vx
