// An Xvfb of the page driver's own, for an engine that draws WebGL only on an X server: on a
// free display that the server picks itself (-displayfd), owned by this object, and stopped
// by its pid.
import { spawn } from 'node:child_process';
import { poll } from './timing.mjs';
import { XScreen } from './viewports.mjs';

export class XServer {
  static async start() {
    const server = new XServer();
    server.process = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${XScreen.width}x${XScreen.height}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '';
    server.process.stderr.on('data', (chunk) => { said += chunk; });
    let number = '';
    server.process.stdio[3].on('data', (chunk) => { number += chunk; });
    server.display = await poll(() => {
      if (server.process.exitCode !== null || server.process.signalCode !== null) {
        throw new Error(`Xvfb ended (${server.process.signalCode ?? server.process.exitCode}) before it gave a display: ${said}`);
      }
      return number.includes('\n') ? `:${number.trim()}` : null;
    }, {
      late: async () => {
        await server.stop();
        throw new Error(`Xvfb gave no display in time: ${said}`);
      },
    });
    return server;
  }

  stop() {
    return stopProcess(this.process);
  }
}

// Ends a child of the driver's own (SIGTERM, by its pid) and waits for it, if it still runs.
export async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await ended;
}
