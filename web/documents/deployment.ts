// The settings of this deployment (config/deployment.json). A test build's host
// may hand the page loopback stand-ins for some of them under
// window.__marlune.deployment; a release host never sets that object.
import deployment from '../../config/deployment.json';

export type DeploymentKey = keyof typeof deployment;

declare global {
  interface Window {
    __marlune?: { deployment?: Partial<Record<string, unknown>> };
  }
}

export function deploymentSetting(key: DeploymentKey): string {
  const override = typeof window === 'undefined' ? undefined : window.__marlune?.deployment?.[key];
  return typeof override === 'string' && override ? override : deployment[key];
}
