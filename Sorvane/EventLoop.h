// The event loop that stands in for a completion port: one thread over an epoll set, woken by an
// eventfd for packets that other threads post (close requests, send kicks, new connections, exit).
#pragma once

#include "Sorvane/EngineObjects.h"

namespace sorvane {

// The loop whose thread is running this code, or null on any other thread.
extern thread_local EventLoop *tCurrentLoop;

// Creates the loop's epoll set and eventfd; 0 on success, else the errno.
int openLoop(EventLoop *loop, RoleContext *context);
// Closes both descriptors (the thread must have ended).
void closeLoop(EventLoop *loop);
// Queues a packet for the loop. On the loop's own thread it is served after the current event.
void postPacket(EventLoop *loop, PacketKind kind, SocketObj *obj);
// The same for the connection's life that `generation` names.
void postPacket(EventLoop *loop, PacketKind kind, SocketObj *obj, uint32_t generation);
// Drops every packet still queued (after the thread ended).
void discardPackets(EventLoop *loop);
// The thread body: serves events and packets until the exit packet.
void runLoop(EventLoop *loop);
// Starts the loop's thread; 0 on success, else the errno.
int startLoopThread(EventLoop *loop);
// Posts the exit packet and waits for the thread, when it runs.
void stopLoopThread(EventLoop *loop);
// Sets the connection's deadline of that kind to its time-out from now (none for a time-out of
// 0); the loop fails what is under way when the deadline passes without another call.
void armDeadline(EventLoop *loop, SocketObj *obj, DeadlineKind kind);
// Registers a connection's socket with the loop's epoll set; 0 on success, else the errno.
int watchSocket(EventLoop *loop, SocketObj *obj, int fd);

} // namespace sorvane
