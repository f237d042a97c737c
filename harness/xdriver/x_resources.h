// The server's clients as X-Resource (what xrestop reads) reports them.
#pragma once

#include <vector>

#include "x_client.h"

namespace xdriver {

// Each client's process id where the server knows it (-1 where not, as over TCP).
std::vector<long> clientPids(XClient& client);
// How many resources (windows, pixmaps, graphics contexts, ...) all the clients hold; -1
// where the server does not say.
long resourceTotal(XClient& client);

}  // namespace xdriver
