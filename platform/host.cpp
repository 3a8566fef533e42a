/*
 * Sends a key press to a client: key-down first, then any control character.
 */
#include "platform/host.h"

#include "platform/keys.h"

namespace platform {

void SendKeyDown(HostClient& client, int virtual_key) {
  client.KeyDown(virtual_key);
  if (const char16_t c = ControlCharOfKey(virtual_key)) client.KeyPress(c);
}

}  // namespace platform
