#include "x_resources.h"

#include <X11/extensions/XRes.h>

namespace xdriver {

std::vector<long> clientPids(XClient& client) {
    XResClientIdSpec everyClient{None, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    std::vector<long> pids;
    if (XResQueryClientIds(client.display(), 1, &everyClient, &count, &ids) == Success) {
        for (long i = 0; i < count; ++i) {
            pids.push_back(static_cast<long>(XResGetClientPid(&ids[i])));
        }
        XResClientIdsDestroy(count, ids);
    }
    return pids;
}

long resourceTotal(XClient& client) {
    Display* display = client.display();
    int count = 0;
    XResClient* clients = nullptr;
    long total = 0;
    if (XResQueryClients(display, &count, &clients) == 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        int types = 0;
        XResType* held = nullptr;
        if (XResQueryClientResources(display, clients[i].resource_base, &types, &held) != 0) {
            for (int t = 0; t < types; ++t) {
                total += held[t].count;
            }
            XFree(held);
        }
    }
    XFree(clients);
    return total;
}

}  // namespace xdriver
