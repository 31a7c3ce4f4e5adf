// The deployment settings the pages use. They are build-time constants; only a test
// build's host hands the pages other values (loopback stand-ins), before any script runs.
import deployed from '../../config/deployment.json';

export type Deployment = typeof deployed;
export type DeploymentKey = keyof Deployment;

function handed(): Partial<Deployment> {
  const values = typeof window === 'undefined' ? undefined : window.__MARLUNE__?.deployment;
  const out: Partial<Deployment> = {};
  if (!values) return out;
  for (const key of Object.keys(deployed) as DeploymentKey[]) {
    const value = values[key];
    if (typeof value === 'string' && value) out[key] = value;
  }
  return out;
}

export const deployment: Deployment = { ...deployed, ...handed() };

/** One setting as the host hands it now (test builds), else the built-in value. */
export function deploymentSetting(key: DeploymentKey): string {
  return handed()[key] ?? deployed[key];
}
