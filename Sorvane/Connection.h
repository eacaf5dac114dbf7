// The machinery both roles share for one connection: the two-phase receive of length-framed
// messages, the send queue, the close state machine and the disposal with its NM_FREE and
// NM_CLOSE. Everything here runs on the loop thread that serves the connection, except the
// disposal of StopClient and CloseServer, which runs on their caller's thread after the loops ended.
#pragma once

#include "Sorvane/EngineObjects.h"

// Result of the close state machine.
inline constexpr int kStateOpen = 0;
inline constexpr int kStateClosing = 1;
inline constexpr int kStateFreed = 2;

// The close state machine (the client and server twins are one function over either context).
// Disposes the connection on this thread when this call wins the change to disposed.
int UpdateCloseState(SocketObj *obj);
// Disposal: closes the socket, then hands back every frame (NM_FREE) and announces NM_CLOSE.
// On a loop thread the object returns to its pool at the end of the loop's turn.
void DisposeConnection(SocketObj *obj);
// Disposal by StopClient or CloseServer on the calling thread, whatever the state.
void DisposeOnStop(SocketObj *obj);
// Starts the next queued frame when the send slot is idle.
void SendNext(EventLoop *loop, SocketObj *obj);

namespace sorvane {

// Delivers a notification to the role's callback.
void notify(RoleContext *context, NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer);

// The loop's packet handlers.
void onCloseRequest(EventLoop *loop, SocketObj *obj);
void onAdopt(EventLoop *loop, SocketObj *obj);
void onAdoptConnect(EventLoop *loop, SocketObj *obj);
// An epoll event for the connection's socket.
void onSocketEvent(EventLoop *loop, SocketObj *obj, uint32_t events);
// Reads on for a connection that used up its share of the previous turn.
void onReadAgain(EventLoop *loop, SocketObj *obj);
// A deadline passed: a message half received, or queued bytes that made no progress, for the
// connection's time-out.
void onDeadline(EventLoop *loop, SocketObj *obj, DeadlineKind kind);

} // namespace sorvane
